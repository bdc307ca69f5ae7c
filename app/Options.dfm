object frmOptions: TfrmOptions
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Item'
  ClientHeight = 311
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblTitle: TLabel
    Left = 5
    Top = 5
    Width = 290
    Height = 13
    AutoSize = False
    Caption = 'Title'
  end
  object lblProperty: TLabel
    Left = 5
    Top = 46
    Width = 290
    Height = 13
    AutoSize = False
    Caption = 'Property name'
  end
  object edtTitle: TEdit
    Left = 5
    Top = 20
    Width = 290
    Height = 21
    TabOrder = 0
    OnChange = edtPropertyChange
  end
  object edtProperty: TEdit
    Left = 5
    Top = 61
    Width = 290
    Height = 21
    TabOrder = 1
    OnChange = edtPropertyChange
  end
  object cbxSimple: TCheckBox
    Left = 5
    Top = 86
    Width = 287
    Height = 17
    Caption = 'Include substrings'
    TabOrder = 2
  end
  object grbAction: TGroupBox
    Left = 5
    Top = 105
    Width = 290
    Height = 171
    Caption = 'Action'
    TabOrder = 3
    object lblLines: TLabel
      Left = 251
      Top = 40
      Width = 30
      Height = 13
      Alignment = taRightJustify
      Caption = '0 lines'
    end
    object rbnDelete: TRadioButton
      Left = 5
      Top = 17
      Width = 113
      Height = 17
      Caption = 'Delete'
      Checked = True
      TabOrder = 0
      TabStop = True
      OnClick = rbnReplaceClick
    end
    object rbnReplace: TRadioButton
      Left = 5
      Top = 38
      Width = 113
      Height = 17
      Caption = 'Replace to:'
      TabOrder = 1
      OnClick = rbnReplaceClick
    end
    object lblValueHint: TLabel
      Left = 23
      Top = 56
      Width = 260
      Height = 26
      AutoSize = False
      Caption = 'The lines give the new value only, e.g. '#39'Tahoma'#39
      WordWrap = True
    end
    object memValue: TRichEdit
      Left = 23
      Top = 84
      Width = 260
      Height = 80
      ScrollBars = ssBoth
      TabOrder = 2
      WordWrap = False
      OnSelectionChange = memValueChange
    end
  end
  object bbnOk: TBitBtn
    Left = 140
    Top = 282
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 4
  end
  object bbnCancel: TBitBtn
    Left = 220
    Top = 282
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object LR: TLingora
    LangMainName = 'English'
    LangMainNumber = -1
    AllFind = False
    FileName = ''
    ListComponents.OneComponent = (
      'bbnCancel'
      'bbnOk'
      'cbxSimple'
      'grbAction'
      'lblProperty'
      'lblTitle'
      'lblValueHint'
      'rbnDelete'
      'rbnReplace')
    TranslateForm = True
    Left = 8
    Top = 282
  end
end
