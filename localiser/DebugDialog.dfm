object frmDebugWordLR: TfrmDebugWordLR
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'frmDebugWordLR'
  ClientHeight = 272
  ClientWidth = 310
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object bbnOk: TBitBtn
    Left = 36
    Top = 241
    Width = 77
    Height = 27
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
    NumGlyphs = 2
  end
  object bbnCancel: TBitBtn
    Left = 116
    Top = 241
    Width = 77
    Height = 27
    Caption = '&Ignore'
    ModalResult = 5
    TabOrder = 1
    NumGlyphs = 2
  end
  object bbnIgnoreAll: TBitBtn
    Left = 196
    Top = 241
    Width = 77
    Height = 27
    Caption = 'I&gn. all'
    ModalResult = 8
    TabOrder = 2
    NumGlyphs = 2
  end
  object scrDebug: TScrollBox
    Left = 0
    Top = 0
    Width = 310
    Height = 232
    BorderStyle = bsNone
    TabOrder = 3
  end
end
