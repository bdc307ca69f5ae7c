object frmAboutConverter: TfrmAboutConverter
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'About Formwright'
  ClientHeight = 177
  ClientWidth = 304
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 0
    Top = 8
    Width = 303
    Height = 13
    Alignment = taCenter
    AutoSize = False
    Caption = 'Formwright'
  end
  object Label2: TLabel
    Left = 123
    Top = 92
    Width = 59
    Height = 13
    Alignment = taCenter
    Caption = 'Version @PROJECT_VERSION@'
  end
  object Label3: TLabel
    Left = 98
    Top = 108
    Width = 109
    Height = 13
    Alignment = taCenter
    Caption = 'Made by the Formwright team'
  end
  object Bevel1: TBevel
    Left = 3
    Top = 125
    Width = 298
    Height = 5
    Shape = bsTopLine
  end
  object Label5: TLabel
    Left = 65
    Top = 131
    Width = 175
    Height = 13
    Alignment = taCenter
    Caption = 'Questions and reports: see the project notes'
  end
  object Panel1: TPanel
    Left = 3
    Top = 7
    Width = 38
    Height = 38
    BevelOuter = bvLowered
    TabOrder = 1
    object Image1: TImage
      Left = 3
      Top = 3
      Width = 32
      Height = 32
      AutoSize = True
      Picture.Data = {
        055449636F6E0000010001002020100001000400E80200001600000028000000
        2000000040000000010004000000000080020000000000000000000010000000
        0000000000000000000080000080000000808000800000008000800080800000
        C0C0C000808080000000FF0000FF000000FFFF00FF000000FF00FF00FFFF0000
        FFFFFF0000000000000000000000000000000000000000000000000000000000
        0000000000009999999999999999999999999900000000000000000000000000
        000000000000000000000000000000000000000000000FFFFFFFFFFFFFFBBBBB
        BBBBB00000000FFFFFFFFFFFFFFB00000000B00000000FFFFFFFFFFFFFFB0222
        2220B00000000FFFFFFFFFFFFFFB02FFFF20B00000000FFFFFFFFFFFFFFB02F2
        2F20B00000000FFFFFFFFFFFFFFB02F22F20B00000000FFFFFFFFFFFFFFB02FF
        FF20B00000000FFFFFFFFFFFFFFB02222220B00000000FFFFFFFFFFFFFFB0000
        0000B00000000FFFFFFFFFFFFFFBBBBBBBBBB00000000FFFFFFFFFFFFFFFFFFF
        F000000000000FFFFFFFFFFFFFFFFFFFF000000000000FFCCCCCCCFFFFFFFFFF
        F000000000000FFFFFFFFFFFFFFFFFFFF000000000000FFCCCCCCCCCCCCCFFFF
        F000000000000FFFFFFFFFFFFFFFFFFFF000000000000FFCCCCCCCCCFFFFFFFF
        F000000000000FFFFFFFFFFFFFFFFFFFF000000000000FFCCCCCCCCCCCFFFFFF
        F000000000000FFFFFFFFFFFFFFFFFFFF000000000000FFCCCCCCFFFFFFFFFFF
        F000000000000FFFFFFFFFFFFFFFF0000000000000000FF4444444444FFFF077
        0000000000000FFFFFFFFFFFFFFFF0700000000000000FFFFFFFFFFFFFFFF000
        0000000000000000000000000000000000000000000000000000000000000000
        00000000FFFFFFFFFFFFFFFFF0000003FFFFFFFFF0000003F0000003F0000003
        F0000003F0000003F0000003F0000003F0000003F0000003F0000003F0000007
        F000003FF000003FF000003FF000003FF000003FF000003FF000003FF000003F
        F000003FF000003FF000003FF000003FF000007FF00000FFF00001FFF00003FF
        FFFFFFFF}
    end
  end
  object StaticText1: TStaticText
    Left = 46
    Top = 24
    Width = 255
    Height = 65
    Alignment = taCenter
    AutoSize = False
    Caption = 
      ' This program was created with using Lingora component. The comp' +
      'onent comes with the source code of this program.'
    TabOrder = 2
  end
  object bbnOk: TBitBtn
    Left = 112
    Top = 149
    Width = 81
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object LR: TLingora
    LangMainName = 'English'
    LangMainNumber = -1
    AllFind = False
    FileName = ''
    ListComponents.OneComponent = (
      'Label1'
      'Label2'
      'Label3'
      'Label5'
      'StaticText1')
    TranslateForm = True
    Left = 270
    Top = 90
  end
end
