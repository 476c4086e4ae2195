object Form1: TForm1
  Left = 1083
  Top = 199
  Width = 291
  Height = 143
  BorderStyle = bsSizeToolWin
  Caption = 'Form1'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Shell Dlg 2'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 79
    Width = 283
    Height = 30
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 0
    object bFind: TButton
      Left = 2
      Top = 4
      Width = 83
      Height = 25
      Caption = '&Find'
      Default = True
      TabOrder = 0
      OnClick = bFindClick
    end
    object cbWrap: TCheckBox
      Left = 88
      Top = 8
      Width = 115
      Height = 17
      Caption = 'Wrap at end of file'
      Checked = True
      TabOrder = 1
    end
    object cbRegex: TCheckBox
      Left = 204
      Top = 8
      Width = 97
      Height = 17
      Caption = 'Regex'
      Checked = False
      TabOrder = 2
    end
  end
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 283
    Height = 15
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object Label1: TLabel
      Left = 2
      Top = 0
      Width = 40
      Height = 13
      Caption = 'Search: '
    end
  end
  object Panel3: TPanel
    Left = 0
    Top = 15
    Width = 283
    Height = 64
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 2
    object edSearch: TMemo
      Left = 0
      Top = 0
      Width = 283
      Height = 64
      Align = alClient
      TabOrder = 0
    end
  end
end
