object frmConverter: TfrmConverter
  Left = 372
  Top = 28
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  Caption = 'Formwright'
  ClientHeight = 243
  ClientWidth = 353
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  Scaled = False
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblDir: TLabel
    Left = 4
    Top = 6
    Width = 143
    Height = 13
    Caption = 'Directory for convert files form:'
  end
  object Bevel2: TBevel
    Left = -1
    Top = 0
    Width = 409
    Height = 9
    Anchors = [akLeft, akTop, akRight]
    Shape = bsTopLine
  end
  object Bevel1: TBevel
    Left = 0
    Top = 82
    Width = 350
    Height = 7
    Anchors = [akLeft, akTop, akRight]
    Shape = bsTopLine
  end
  object edtDir: TEdit
    Left = 5
    Top = 21
    Width = 260
    Height = 21
    Anchors = [akLeft, akTop, akRight]
    TabOrder = 0
    OnChange = edtDirChange
  end
  object bbnBrowse: TBitBtn
    Left = 270
    Top = 18
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Caption = '&Browse...'
    TabOrder = 1
    OnClick = bbnBrowseClick
  end
  object cbxBackup: TCheckBox
    Left = 5
    Top = 48
    Width = 260
    Height = 17
    Caption = 'Create backup files'
    Checked = True
    State = cbChecked
    TabOrder = 2
    OnClick = cbxBackupClick
  end
  object cbxFolder: TCheckBox
    Left = 5
    Top = 64
    Width = 260
    Height = 17
    Caption = 'Include subdirectories'
    TabOrder = 3
    OnClick = cbxFolderClick
  end
  object bbnStart: TBitBtn
    Left = 270
    Top = 53
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Caption = '&Convert'
    TabOrder = 4
    OnClick = bbnStartClick
  end
  object chklbxDelete: TCheckListBox
    Left = 5
    Top = 90
    Width = 260
    Height = 128
    Anchors = [akLeft, akTop, akRight, akBottom]
    OnClickCheck = chklbxDeleteClickCheck
    ItemHeight = 13
    TabOrder = 5
    OnDblClick = chklbxDeleteDblClick
    OnKeyDown = chklbxDeleteKeyDown
  end
  object bbnAdd: TBitBtn
    Left = 270
    Top = 90
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Caption = '&Add...'
    TabOrder = 6
    OnClick = bbnAddClick
  end
  object bbnEdit: TBitBtn
    Left = 270
    Top = 120
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Caption = '&Edit...'
    TabOrder = 7
    OnClick = bbnAddClick
  end
  object bbnDelete: TBitBtn
    Left = 270
    Top = 150
    Width = 80
    Height = 25
    Anchors = [akTop, akRight]
    Caption = '&Delete'
    TabOrder = 8
    OnClick = bbnDeleteClick
  end
  object progressBar: TProgressBar
    Left = 0
    Top = 226
    Width = 353
    Height = 17
    Align = alBottom
    Min = 0
    Max = 100
    TabOrder = 9
  end
  object MainMenu1: TMainMenu
    Left = 300
    Top = 190
    object mmiFile: TMenuItem
      Caption = '&File'
      object mmiChangedirectory: TMenuItem
        Caption = '&Browse...'
        OnClick = bbnBrowseClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object mmiBegin: TMenuItem
        Caption = '&Convert'
        OnClick = bbnStartClick
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object mmiExit: TMenuItem
        Caption = 'E&xit'
        OnClick = mmiExitClick
      end
    end
    object mmiLanguage: TMenuItem
      Caption = '&Language'
      Visible = False
    end
    object mmiHelp: TMenuItem
      Caption = '&Help'
      object mmiAbout: TMenuItem
        Caption = '&About'
        OnClick = mmiAboutClick
      end
    end
  end
  object LR: TLingora
    LangMainName = 'English'
    LangMainNumber = -1
    AllFind = False
    ListComponents.OneComponent = (
      'bbnAdd'
      'bbnBrowse'
      'bbnDelete'
      'bbnEdit'
      'bbnStart'
      'cbxBackup'
      'cbxFolder'
      'lblDir'
      'MainMenu1'
      'mmiAbout'
      'mmiBegin'
      'mmiChangedirectory'
      'mmiExit'
      'mmiFile'
      'mmiHelp'
      'mmiLanguage'
      'progressBar')
    TranslateForm = True
    Left = 268
    Top = 190
  end
end
