/*
 * Builds the progress window from a fixed design and lays out its panel, labels and gauge. The
 * controls are owned through unique pointers and reached through public raw pointers, which the
 * conversion driver uses directly. Each reset puts back the labels' fixed prefixes and empties the
 * gauge, and callers then append their values to those prefixes. A press on the form or its panel
 * starts a mouse drag of the window, and a style change recolours the form, gauge and labels and
 * refreshes at once.
 */
#include "progress/UnitProgress.h"

namespace fv::progress {

// Starts null; the engine is handed this window through its constructor.
TfrmProgress* frmProgress = nullptr;

namespace {

// The prefixes are kept so that Reset can restore them and ShowSource can append to them.
constexpr const char* kTotalPage = "总页数：";
constexpr const char* kFileName = "待转换文件名称：";
constexpr const char* kPath = "待转换文件所在路径：";

// The client size, 466 by 117, matches the panel's bounds set in the constructor, so the panel
// fills the window.
TForm::Template Design() {
  TForm::Template design;
  design.caption = "正在导入Word文件...";
  design.clientWidth = 466;
  design.clientHeight = 117;
  design.alphaBlendValue = 218;
  design.color = 16420218;
  design.font = {"宋体", -12, clWindowText};
  return design;
}

}  // namespace

TfrmProgress::TfrmProgress() : TfrmProgress(platform::CreatePopupWindow) {}

// Members are built in declaration order, so panel_ exists before the labels and gauge that take
// it as parent; panel_ must stay first among the members in the header.
TfrmProgress::TfrmProgress(const NativeWindowFactory& makeWindow)
    : TForm(Design(), makeWindow),
      panel_(std::make_unique<TPanel>(*this, nullptr)),
      curProgress_(std::make_unique<TLabel>(*this, panel_.get())),
      totalPage_(std::make_unique<TLabel>(*this, panel_.get())),
      fileName_(std::make_unique<TLabel>(*this, panel_.get())),
      path_(std::make_unique<TLabel>(*this, panel_.get())),
      gauge_(std::make_unique<TCGauge>(*this, panel_.get())) {
  // These pointers alias the owned controls and are valid only as long as this form lives.
  panBackGround = panel_.get();
  lbCurProgress = curProgress_.get();
  ggCurrent = gauge_.get();
  lbTotalPage = totalPage_.get();
  lbFileName = fileName_.get();
  lbPath = path_.get();

  panBackGround->SetBounds({0, 0, 466, 117});
  panBackGround->BevelOuter = TBevelCut::bvRaised;
  panBackGround->BevelInner = TBevelCut::bvLowered;
  panBackGround->SetColor(14079963);
  lbTotalPage->SetBounds({16, 24, 48, 12});
  lbTotalPage->SetCaption(kTotalPage);
  lbCurProgress->SetBounds({16, 48, 84, 12});
  lbCurProgress->SetCaption("当前转换进度：");
  ggCurrent->SetBounds({16, 72, 433, 25});
  // The file name and path labels sit over the gauge's lower part and start hidden; nothing in
  // this file shows them.
  lbFileName->SetBounds({296, 80, 96, 12});
  lbFileName->SetCaption(kFileName);
  lbFileName->SetVisible(false);
  lbPath->SetBounds({336, 80, 120, 12});
  lbPath->SetCaption(kPath);
  lbPath->SetVisible(false);

  // One handler serves the form and the panel: the panel covers the whole client area, so most
  // presses land on it rather than on the form.
  const auto onMouseDown = [this](TObject* sender, MouseButton button, ShiftState shift, int x,
                                  int y) { FormMouseDown(sender, button, shift, x, y); };
  OnMouseDown = onMouseDown;
  panBackGround->OnMouseDown = onMouseDown;
  // Called directly, so the captions and gauge are already reset before the first show.
  FormCreate(this);
}

TfrmProgress::~TfrmProgress() = default;

// Drops any appended folder, name or page count and zeroes the gauge; running it on each show
// keeps a second conversion from showing the first one's values.
void TfrmProgress::Reset() {
  SetLabelCaption(lbPath, kPath);
  SetLabelCaption(lbFileName, kFileName);
  SetLabelCaption(lbTotalPage, kTotalPage);
  SetGaugeProgress(ggCurrent, 0);
}

// Each caption is built from the constant prefix, not the current caption, so repeated calls
// replace the value instead of stacking it.
void TfrmProgress::ShowSource(const std::string& folder, const std::string& name) {
  SetLabelCaption(lbPath, kPath + folder);
  SetLabelCaption(lbFileName, kFileName + name);
}

void TfrmProgress::FormCreate(TObject*) {
  Reset();
}

void TfrmProgress::FormShow(TObject*) {
  Reset();
}

// Neither the button nor the position matters: any press begins a move.
void TfrmProgress::FormMouseDown(TObject*, MouseButton, ShiftState, int, int) {
  BeginMouseMove();
}

void TfrmProgress::SetLabelCaption(TLabel* label, const std::string& text) {
  label->SetCaption(text);
}

void TfrmProgress::SetGaugeProgress(TCGauge* gauge, int value) {
  gauge->SetProgress(value);
}

void TfrmProgress::SetProgressStyle(TColor formColor, TColor gaugeBackColor, TColor gaugeForeColor,
                                    TColor labelColor) {
  SetColor(formColor);
  ggCurrent->SetBackColor(gaugeBackColor);
  ggCurrent->SetForeColor(gaugeForeColor);
  // These four are all the form's labels, so every caption takes the new colour.
  for (TLabel* label : {lbCurProgress, lbFileName, lbPath, lbTotalPage}) {
    label->SetFontColor(labelColor);
  }
  // The host sees the new colours at once, not only at the next conversion's repaint.
  Refresh();
}

}  // namespace fv::progress
