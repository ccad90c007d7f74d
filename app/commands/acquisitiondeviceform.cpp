/*
 * Builds a camera settings dialog in code and turns the state of its controls into a working frame
 * grabber. The widgets of three camera rows are kept in rows_, and handlers shared by the rows
 * take a row number or a bar. Bar moves go through SendBar to whichever grabber the host holds at
 * that moment, so they do no harm while there is none. Both buttons start with RebuildGrabber and
 * stop there if it fails; after that one pushes the bars into the new grabber and the other sets
 * the bars from it. The lens centre is set only afterwards, because the rebuild may have resized
 * the live images.
 */
#include "acquisitiondeviceform.h"

#include "calibrate.h"
#include "captionapply.h"
#include "engine.h"
#include "files.h"
#include "inifile.h"
#include "kdmessage.h"
#include "kzframegrabber.h"
#include "services.h"
#include "tenmoonsgrabber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>
#include <charconv>
#include <string>

namespace {

// Rows of the design: a camera group and its bars group side by side, one row per camera. The
// camera group is the wider one, so that its radio items and titles fit in every language.
constexpr int kRowTop = 13, kRowPitch = 125, kRowHeight = 118;
// The two groups of a row must fit the settings box, which is 416 - 16 = 400 wide: 8 + 214 + 6 +
// 166 = 394.
constexpr int kCameraWidth = 214, kBarsWidth = 166, kBarWidth = 106;
constexpr int kClientWidth = 416, kClientHeight = 505;
constexpr int kStatusHeight = 30;

// The device index field holds a decimal number; anything else is board 0.
int DecimalOf(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    int value = 0;
    // from_chars skips no blanks, hence the trim above. It works on pointers into digits, so that
    // string has to be a named variable that outlives the call.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed: "12a" stops at the letter and gives 0, as do an empty field
    // and a number too large for int. A minus sign is accepted, so "-1" gives -1.
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

QSlider* MakeBar(QWidget* parent, int top) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(0, 1000);
    bar->setTickInterval(100);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setValue(0);
    bar->setGeometry(50, top, kBarWidth, 26);
    return bar;
}

void MakeBarLabel(QWidget* parent, const char* text, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // The 18 high label is centred on its 26 high bar: 4 + 9 = 13 = 26 / 2. It ends at 6 + 44 =
    // 50, where the bar begins.
    label->setGeometry(6, top + 4, 44, 18);
}

} // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QWidget(parent), box_(new QGroupBox(caption, this)), buttons_(new QButtonGroup(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box_);
    auto* inner = new QVBoxLayout(box_);
    // Narrow margins: the groups are small and their items must fit.
    inner->setContentsMargins(6, 4, 2, 4);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box_);
        // The button's id is its item index, which lets ItemIndex return the checked id directly
        // and SetItemIndex look a button up by index.
        buttons_->addButton(button, i);
        inner->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked, so choosing an item in code stays silent.
    // OnClick is looked up at each click, so it may be assigned after construction or left empty.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        if (OnClick) OnClick();
    });
}

// Gives -1 when no item is checked. RebuildGrabber compares with 1 only, so no choice counts there
// as the first item.
int TRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one item checked; uncheck with the rule off for a moment.
    if (QAbstractButton* chosen = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        chosen->setChecked(false);
        buttons_->setExclusive(true);
    }
}

void TRadioGroup::SetCaption(const QString& caption) {
    box_->setTitle(caption);
}

void TRadioGroup::SetItems(const QStringList& items) {
    // Only the texts change, so the chosen item and the ids survive a change of language. Surplus
    // texts are ignored, and buttons without a new text keep the old one.
    for (int i = 0; i < items.size(); ++i)
        if (QAbstractButton* button = buttons_->button(i)) button->setText(items[i]);
}

// BuildControls has to run first, since it fills rows_, which the loop below uses. No grabber is
// created here; that waits for PrepareForCardType or one of the buttons.
TAcquisitionDeviceForm::TAcquisitionDeviceForm(TCameraWindowHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), host_(host) {
    BuildControls();
    host_.SetImageIsGray(false);
    for (int camera = 0; camera < 3; ++camera)
        rows_[camera].sync->SetItemIndex(host_.SyncIsPal(camera) ? 1 : 0);
    FormCreate();
}

// The host's pointers are cleared only where they still point at this window's grabber. grabber_
// itself is destroyed after this body has run, so the host must still exist when the window goes.
TAcquisitionDeviceForm::~TAcquisitionDeviceForm() {
    if (!grabber_) return;
    if (host_.FrameGrabber() == grabber_.get()) host_.SetFrameGrabber(nullptr);
    if (host_.CameraContext().FrameGrabber == grabber_.get()) host_.CameraContext().FrameGrabber = nullptr;
}

void TAcquisitionDeviceForm::BuildControls() {
    setWindowTitle(QStringLiteral("CCD Setup"));
    resize(kClientWidth, kClientHeight);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight - kStatusHeight);
    gbAcqDeviceSetting = new QGroupBox(QStringLiteral("Settings of image acquisition device"), Panel1);
    gbAcqDeviceSetting->setGeometry(8, 8, kClientWidth - 16, kRowTop + 3 * kRowPitch);
    for (int camera = 0; camera < 3; ++camera)
        rows_[camera] = BuildCameraRow(camera);

    // These members are second names for the widgets in rows_, not further widgets. They must be
    // set before NameControls and the connections below, which use them.
    gbCamera1 = rows_[0].group, gbCamera2 = rows_[1].group, gbCamera3 = rows_[2].group;
    cbEnableCamera1 = rows_[0].enable, cbEnableCamera2 = rows_[1].enable, cbEnableCamera3 = rows_[2].enable;
    rgSyncTypeCamera1 = rows_[0].sync, rgSyncTypeCamera2 = rows_[1].sync, rgSyncTypeCamera3 = rows_[2].sync;
    rgCamera1ImageType = rows_[0].imageType, rgCamera2ImageType = rows_[1].imageType;
    rgCamera3ImageType = rows_[2].imageType;
    GroupBox1 = rows_[0].bars, GroupBox2 = rows_[1].bars, GroupBox3 = rows_[2].bars;
    tbGain = rows_[0].gain, tbOffset = rows_[0].offset, tbHue = rows_[0].hue;
    tbGain2 = rows_[1].gain, tbOffset2 = rows_[1].offset, tbHue2 = rows_[1].hue;
    tbGain3 = rows_[2].gain, tbOffset3 = rows_[2].offset, tbHue3 = rows_[2].hue;
    // Only code ticks camera 2 (the DSStream card's camera).
    cbEnableCamera2->setEnabled(false);
    rgCamera3ImageType->SetItemIndex(1);

    // QRect::bottom() is top + height - 1, so with a box at 8 that is 388 high the buttons start
    // at 395 + 14 = 409.
    const int buttonsTop = gbAcqDeviceSetting->geometry().bottom() + 14;
    btnDefault = new QPushButton(QString::fromUtf8("預設值"), Panel1);
    btnDefault->setGeometry(kClientWidth / 2 - 110, buttonsTop, 90, 28);
    btnClose = new QPushButton(QString::fromUtf8("確定"), Panel1);
    btnClose->setGeometry(kClientWidth / 2 + 20, buttonsTop, 90, 28);
    btnClose->setDefault(true);
    NameControls();

    // These fields are hidden from the operator and serve as storage. RebuildGrabber takes the
    // board number from editFGIndex.
    editFGIndex = new QLineEdit(QStringLiteral("0"), Panel1);
    edit2DCameraIndex = new QLineEdit(QStringLiteral("1"), Panel1);
    edit3DCameraIndex = new QLineEdit(QStringLiteral("3"), Panel1);
    for (QLineEdit* edit : {editFGIndex, edit2DCameraIndex, edit3DCameraIndex})
        edit->hide();

    sbStatus = new QStatusBar(this);
    sbStatus->setSizeGripEnabled(false);
    sbStatus->setGeometry(0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);
    const auto panel = [this](const QString& text, int width) {
        auto* label = new QLabel(text, sbStatus);
        // A fixed width keeps the neighbouring panels in place while the numbers change length.
        label->setFixedWidth(width);
        sbStatus->addWidget(label);
        return label;
    };
    panel(QStringLiteral("Gain"), 40);
    sbGainValue = panel(QString(), 80);
    panel(QStringLiteral("Offset"), 50);
    sbOffsetValue = panel(QString(), 80);
    panel(QStringLiteral("Hue"), 40);
    sbHueValue = panel(QString(), 80);

    // The handlers are connected after the status labels exist, because SendBar writes into them.
    // toggled also fires when code changes a tick, and the exclusion between cameras depends on
    // that.
    connect(cbEnableCamera1, &QCheckBox::toggled, this, [this] { cbEnableCamera1Click(); });
    connect(cbEnableCamera2, &QCheckBox::toggled, this, [this] { cbEnableCamera2Click(); });
    connect(cbEnableCamera3, &QCheckBox::toggled, this, [this] { cbEnableCamera3Click(); });
    for (const CameraRow& row : rows_) {
        connect(row.gain, &QSlider::valueChanged, this, [this, bar = row.gain] { GainChange(bar); });
        connect(row.offset, &QSlider::valueChanged, this, [this, bar = row.offset] { OffsetChange(bar); });
        connect(row.hue, &QSlider::valueChanged, this, [this, bar = row.hue] { HueChange(bar); });
    }
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // At design time camera 1 is the one in use.
    cbEnableCamera1->setChecked(true);
}

// The camera number counts from 0, the captions from 1. The rows start at 13, 138 and 263 inside
// the settings box.
TAcquisitionDeviceForm::CameraRow TAcquisitionDeviceForm::BuildCameraRow(int camera) {
    const int top = kRowTop + camera * kRowPitch;
    const QString number = QString::number(camera + 1);
    CameraRow row{};
    row.group = new QGroupBox(QStringLiteral("Camera ") + number, gbAcqDeviceSetting);
    row.group->setGeometry(8, top, kCameraWidth, kRowHeight);
    row.enable = new QCheckBox(QStringLiteral("Enable camera ") + number, row.group);
    row.enable->setGeometry(8, 18, 170, 20);
    row.sync = new TRadioGroup(QStringLiteral("Sync type"),
                               {QStringLiteral("NTSC (EIA)"), QStringLiteral("PAL (CCIR)")}, row.group);
    row.sync->setGeometry(4, 40, 104, 74);
    row.imageType = new TRadioGroup(QStringLiteral("ImageType"),
                                    {QStringLiteral("Color"), QStringLiteral("BW")}, row.group);
    row.imageType->setGeometry(110, 40, 100, 74);
    row.imageType->SetItemIndex(0);

    row.bars = new QGroupBox(QStringLiteral("Gain / Offset"), gbAcqDeviceSetting);
    row.bars->setGeometry(8 + kCameraWidth + 6, top, kBarsWidth, kRowHeight);
    MakeBarLabel(row.bars, "Gain", 20);
    row.gain = MakeBar(row.bars, 20);
    MakeBarLabel(row.bars, "Offset", 52);
    row.offset = MakeBar(row.bars, 52);
    MakeBarLabel(row.bars, "Hue", 84);
    row.hue = MakeBar(row.bars, 84);
    return row;
}

// The caption rows find the controls by these names.
void TAcquisitionDeviceForm::NameControls() {
    setObjectName(QStringLiteral("TAcquisitionDeviceForm"));
    const std::pair<QObject*, const char*> names[] = {
        {gbAcqDeviceSetting, "gbAcqDeviceSetting"},
        {gbCamera1, "gbCamera1"},
        {gbCamera2, "gbCamera2"},
        {gbCamera3, "gbCamera3"},
        {cbEnableCamera1, "cbEnableCamera1"},
        {cbEnableCamera2, "cbEnableCamera2"},
        {cbEnableCamera3, "cbEnableCamera3"},
        {rgSyncTypeCamera1, "rgSyncTypeCamera1"},
        {rgSyncTypeCamera2, "rgSyncTypeCamera2"},
        {rgSyncTypeCamera3, "rgSyncTypeCamera3"},
        {rgCamera1ImageType, "rgCamera1ImageType"},
        {rgCamera2ImageType, "rgCamera2ImageType"},
        {rgCamera3ImageType, "rgCamera3ImageType"},
        {btnDefault, "btnDefault"},
        {btnClose, "btnClose"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

void TAcquisitionDeviceForm::Relabel(int language) {
    ApplyCaptions(this, "TAcquisitionDeviceForm", language);
}

// Runs after each change of a tick. Unticking leaves no camera chosen, as nothing else is ticked
// in its place.
void TAcquisitionDeviceForm::EnableCameraClick(int camera) {
    const CameraRow& row = rows_[camera];
    if (!row.enable->isChecked()) {
        row.sync->setEnabled(false);
        return;
    }
    row.sync->setEnabled(true);
    // One camera at a time: the others are unticked and their standards greyed out, also when
    // they were unticked already.
    for (int other = 0; other < 3; ++other) {
        if (other == camera) continue;
        // If the other box was ticked, this calls EnableCameraClick again for that row. That call
        // takes the unticked branch and returns, so the recursion ends after one level.
        rows_[other].enable->setChecked(false);
        rows_[other].sync->setEnabled(false);
    }
}

// Without a grabber only the number is shown. The three rows share the status panels, so a panel
// shows the bar that was sent last.
void TAcquisitionDeviceForm::SendBar(QSlider* bar, Setter first, Setter second, QLabel* panel) {
    const int position = bar->value();
    if (TTAVROFrameGrabber* grabber = host_.FrameGrabber()) {
        (grabber->*first)(position);
        if (second) (grabber->*second)(position);
    }
    panel->setText(QString::number(position));
}

void TAcquisitionDeviceForm::GainChange(QSlider* bar) {
    SendBar(bar, &TTAVROFrameGrabber::SetGain1, &TTAVROFrameGrabber::SetGain2, sbGainValue);
}

void TAcquisitionDeviceForm::OffsetChange(QSlider* bar) {
    SendBar(bar, &TTAVROFrameGrabber::SetOffset1, &TTAVROFrameGrabber::SetOffset2, sbOffsetValue);
}

void TAcquisitionDeviceForm::HueChange(QSlider* bar) {
    // Hue has a single setter, so the second one is null and SendBar skips it.
    SendBar(bar, &TTAVROFrameGrabber::SetHue, nullptr, sbHueValue);
}

// The old grabber is gone before the new one is constructed, so the two never exist together.
// After a failure the window holds no grabber and both host pointers stay null.
bool TAcquisitionDeviceForm::RebuildGrabber() {
    // The main window lets go first: a tick from a message box's loop must not reach a grabber
    // being destroyed or built.
    host_.SetFrameGrabber(nullptr);
    host_.CameraContext().FrameGrabber = nullptr;
    grabber_.reset();

    // The grabber's sync value runs opposite to the item index: NTSC is item 0 and gives 1, PAL is
    // item 1 and gives 0. Cameras that are not ticked keep 1.
    int sync[3] = {1, 1, 1};
    for (int camera = 0; camera < 3; ++camera) {
        const CameraRow& row = rows_[camera];
        // At most one row is ticked, so the host receives the settings of one camera, or none at
        // all.
        if (!row.enable->isChecked()) continue;
        host_.SetCameraImageType(camera, row.imageType->ItemIndex() == 1 ? 1 : 0);
        host_.SetSelectedCamera(camera);
        host_.SetCameraInUse(camera);
        if (row.sync->ItemIndex() == 1) {
            sync[camera] = 0;
            // The larger PAL picture is centred over the 640 x 480 area: (768 - 640) / 2 = 64 and
            // (576 - 480) / 2 = 48 are cut off on each side.
            host_.PlaceLiveImages({-64, -48, 768, 576}, 768, 576);
        } else {
            sync[camera] = 1;
            host_.PlaceLiveImages({0, 0, 640, 480}, 0, 0);
        }
    }

    const int device = DecimalOf(editFGIndex->text());
    const bool enabled[3] = {cbEnableCamera1->isChecked(), cbEnableCamera2->isChecked(),
                             cbEnableCamera3->isChecked()};
    const bool picolo = host_.ImageCardType() == 0;
    // The new grabber stays in a local until it has proved to be initialised, so neither grabber_
    // nor the host sees one that failed.
    std::unique_ptr<TTAVROFrameGrabber> grabber;
    if (picolo)
        grabber = std::make_unique<KzFrameGrabber>(device, enabled[0], enabled[1], enabled[2], sync[0], 1,
                                                   sync[1], 1, sync[2], 1);
    else
        grabber = std::make_unique<TTenMoonsGrabber>(device, enabled[0], enabled[1], enabled[2], sync[0], 1,
                                                     sync[1], 1, sync[2], 1, host_.VideoOwnerWindow());
    if (!grabber->IsInitialized()) {
        // Destroyed before the message box opens, so a failed grabber does not live on while the
        // box runs its event loop.
        grabber.reset();
        if (picolo) tavro::MessageBox("Can not initialized Picolo card!", MessageTable().Caption);
        return false;
    }
    // Ownership moves to grabber_ first; the host then gets plain pointers, which hold until the
    // next rebuild or the end of the window.
    grabber_ = std::move(grabber);
    host_.SetFrameGrabber(grabber_.get());
    host_.CameraContext().FrameGrabber = grabber_.get();
    return true;
}

void TAcquisitionDeviceForm::SetEngineLensCentre() {
    TCameraContext& context = host_.CameraContext();
    if (!context.Engine) return;
    const TCalibrate* calibrate = context.Calibrate;
    // A calibrated centre wins when either flag is set. Otherwise the middle of the plot image is
    // used, and dividing by 2.0 keeps the half of an odd size: 481 gives 240.5.
    if (calibrate && (calibrate->bMotorized || calibrate->bLenCenter)) {
        context.Engine->SetLensCentre(calibrate->LenCenter.PixelX, calibrate->LenCenter.PixelY);
        return;
    }
    const TLiveImageBounds plot = host_.PlotImage();
    context.Engine->SetLensCentre(plot.Width / 2.0, plot.Height / 2.0);
}

void TAcquisitionDeviceForm::Save() {
    // Only camera 2's controls are kept, under each other's keys as the section always had them;
    // nothing reads the section back.
    std::unique_ptr<tavro::TIniFile> own;
    tavro::TIniFile* ini = host_.ApplicationIni();
    if (!ini) {
        // own is declared outside this block so that the file lives until the function returns;
        // ini only points at it.
        own = std::make_unique<tavro::TIniFile>(tavro::MachineFolder() / "TAVRO.INI");
        ini = own.get();
    }
    ini->WriteInteger("CCD", "SynType", rgCamera2ImageType->ItemIndex());
    ini->WriteInteger("CCD", "ImgType", rgSyncTypeCamera2->ItemIndex());
    ini->WriteInteger("CCD", "Gain", tbGain2->value());
    ini->WriteInteger("CCD", "Offset", tbOffset2->value());
    ini->WriteInteger("CCD", "Hue", tbHue2->value());
    // A settings file the start found in trouble stays as the operator left it until the close
    // writes the settings back, the section with them.
    if (!ini->Troubled()) ini->UpdateFile();
}

void TAcquisitionDeviceForm::btnCloseClick() {
    // On failure the window stays open with its controls unchanged, and nothing is saved.
    if (!RebuildGrabber()) return;
    for (const CameraRow& row : rows_) {
        if (!row.enable->isChecked()) continue;
        // The bars are sent explicitly: the new grabber has not received their positions, and a
        // bar that does not move emits no signal.
        GainChange(row.gain);
        OffsetChange(row.offset);
        HueChange(row.hue);
    }
    SetEngineLensCentre();
    accept();
    Save();
}

void TAcquisitionDeviceForm::btnDefaultClick() {
    if (!RebuildGrabber()) return;
    // grabber_ is not null here, because RebuildGrabber returns true only after storing one. The
    // values are read before any bar moves, since a moving bar writes to the grabber.
    const int gain = grabber_->GetGain1();
    const int offset = grabber_->GetOffset1();
    const int hue = grabber_->GetHue();
    // A bar that moves sends its value back to the grabber through its change handler.
    for (const CameraRow& row : rows_) {
        row.gain->setValue(gain);
        row.offset->setValue(offset);
        row.hue->setValue(hue);
    }
    // The panels are also set directly, because a bar already at the value emits nothing: a gain
    // of 0 with the bar at 0 would otherwise leave the panel empty.
    sbGainValue->setText(QString::number(gain));
    sbOffsetValue->setText(QString::number(offset));
    sbHueValue->setText(QString::number(hue));
    SetEngineLensCentre();
    Save();
    accept();
}

void TAcquisitionDeviceForm::PrepareForCardType() {
    if (host_.ImageCardType() == 0) {
        cbEnableCamera1->setChecked(true);
        cbEnableCamera2->setChecked(false);
        cbEnableCamera3->setChecked(false);
        host_.SetLiveTimerInterval(150);
        edit2DCameraIndex->setText(QStringLiteral("1"));
    } else {
        cbEnableCamera1->setChecked(false);
        // The box is disabled for the operator, but code can still tick it, and toggled then runs
        // as usual.
        cbEnableCamera2->setChecked(true);
        cbEnableCamera3->setChecked(false);
        gbCamera1->hide();
        GroupBox1->hide();
        // Camera 2's row moves up into the place of the hidden first row, the only one that
        // remains visible after the box shrinks.
        gbCamera2->move(gbCamera2->x(), kRowTop);
        GroupBox2->move(GroupBox2->x(), kRowTop);
        edit2DCameraIndex->setText(QStringLiteral("2"));
    }
    // One row of controls shows.
    gbAcqDeviceSetting->resize(gbAcqDeviceSetting->width(), 138);
    resize(width(), 270);
    Panel1->resize(Panel1->width(), 240);
    sbStatus->setGeometry(0, 240, width(), kStatusHeight);
    btnDefault->move(btnDefault->x(), 184);
    btnClose->move(btnClose->x(), 184);
    // This has to come last, since the rebuild reads the camera ticks set above. If it fails, the
    // layout stands but there is no grabber.
    btnDefaultClick();
}
