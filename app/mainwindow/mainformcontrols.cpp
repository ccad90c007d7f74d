// The main window's controls, made from the control table (mainformcontrols.inc): each row gives
// a control its class, parent, name, design state and place.
#include "acquisitiondeviceform.h"
#include "appwindows.h"
#include "imagewidget.h"
#include "mainform.h"
#include "recoorsetupform.h"
#include "speedgroup.h"
#include "stringgridwidget.h"
#include "treeviewwidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

enum class TKind {
    Menu,
    SubMenu,
    Item,
    Popup,
    ToolBar,
    ToolButton,
    SpeedButton,
    Panel,
    Label,
    PageControl,
    Page,
    ScrollBox,
    Edit,
    ComboBox,
    UpDown,
    RadioGroup,
    ListBox,
    Image,
    StringGrid,
    TreeView,
    XTreeView,
    StatusBar,
    Timer
};

// What using a control runs (the command column of the table).
struct TCommand {
    enum class TWay : std::uint8_t { Runs, Off, View };
    TWay Way = TWay::View;
    void (*Run)(TMainForm& form, QObject* control) = nullptr;
    // Off: why the control has no command.
    const char* Why = nullptr;
    // A panel's command runs on a double click instead of a click.
    bool OnDoubleClick = false;
    // A measuring tool's, element's or frame's command: it changes the part.
    bool ChangesPart = false;
};

struct TControlRow {
    const char* Name;
    TKind Kind;
    const char* Parent;
    const char* Flags;
    int Group;
    const char* Shortcut;
    const char* Text;
    int X, Y, W, H;
    void (*Bind)(TMainForm& form, QObject* control);
    TCommand Command;
};

// clang-format off
#define Do(call)          TCommand{TCommand::TWay::Runs, [](TMainForm& f, QObject*) { f.call; }}
#define DoubleClick(call) TCommand{TCommand::TWay::Runs, [](TMainForm& f, QObject*) { f.call; }, nullptr, true}
#define Tool              TCommand{TCommand::TWay::Runs, [](TMainForm& f, QObject* c) { f.RunToolCommandOf(c); }, nullptr, false, true}
#define Element           TCommand{TCommand::TWay::Runs, [](TMainForm& f, QObject* c) { f.RunElementCommandOf(c); }, nullptr, false, true}
#define Frame             TCommand{TCommand::TWay::Runs, [](TMainForm& f, QObject* c) { f.RunFrameCommandOf(c); }, nullptr, false, true}
#define Off(why)          TCommand{TCommand::TWay::Off, nullptr, why}
#define View              TCommand{}
constexpr TControlRow ControlRows[] = {
#define CONTROL(name, kind, parent, flags, group, shortcut, text, x, y, w, h, command)                        \
    {#name, TKind::kind, #parent, flags, group, shortcut, text, x, y, w, h,                                   \
     [](TMainForm& form, QObject* control) { form.name = static_cast<TMainFormKinds::kind*>(control); },       \
     command},
#include "mainformcontrols.inc"
#undef CONTROL
};
#undef Do
#undef DoubleClick
#undef Tool
#undef Element
#undef Frame
#undef Off
#undef View
// clang-format on

constexpr bool HasFlag(const char* flags, char flag) {
    for (; *flags; ++flags)
        if (*flags == flag) return true;
    return false;
}

// The kinds that an operator uses: each must run a command or say why it does not.
constexpr bool IsCommandKind(TKind kind) {
    return kind == TKind::Item || kind == TKind::ToolButton || kind == TKind::SpeedButton ||
           kind == TKind::ComboBox || kind == TKind::UpDown;
}

// Every item and button has a command, or none together with a reason and a design state that
// keeps it from the operator (hidden or disabled).
constexpr bool EveryControlAnswers() {
    for (const TControlRow& row : ControlRows) {
        const TCommand& command = row.Command;
        if (IsCommandKind(row.Kind) && command.Way == TCommand::TWay::View) return false;
        if (command.Way == TCommand::TWay::Off &&
            (!command.Why || !*command.Why || !(HasFlag(row.Flags, 'H') || HasFlag(row.Flags, 'D'))))
            return false;
        if (command.Way == TCommand::TWay::Runs && !command.Run) return false;
        if (*row.Shortcut && row.Kind != TKind::Item) return false;
    }
    return true;
}
static_assert(EveryControlAnswers(), "an item or button of the control table has no command");

bool Has(const TControlRow& row, char flag) {
    return HasFlag(row.Flags, flag);
}

// The items that the design gives the lists (the captions replace their texts in place).
QStringList DesignItems(const std::string& name) {
    if (name == "cbCalibrateFile") return {"Calibrated 1", "Calibrated 2", "Calibrated 3", "Calibrated 4"};
    if (name == "cbZoom") {
        QStringList zooms;
        for (int zoom = 1; zoom <= 12; ++zoom)
            zooms << QStringLiteral("%1X").arg(zoom, 2);
        return zooms;
    }
    if (name == "RadioGroupCall") return {"Clear", "Select Coordinate", "Cancel"};
    return {};
}

// A menu item's check is its handler's to set: the click alone does not tick it. The platform
// ticks a checkable item before its handlers run, so the first handler puts the tick back.
void KeepCheckForHandler(QAction* action) {
    QObject::connect(action, &QAction::triggered, action, [action](bool ticked) {
        const QSignalBlocker quiet(action);
        action->setChecked(!ticked);
    });
}

// A panel's or label's click (or double click) runs its command.
class TClickHook : public QObject {
public:
    TClickHook(QWidget* control, bool doubleClick, std::function<void()> command)
        : QObject(control), type_(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonRelease),
          command_(std::move(command)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            command_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> command_;
};

// A column of buttons that goes on in a further column where the height runs out: the column
// never makes the window taller than the screen, and no button is hidden. Its buttons keep their
// order, top to bottom, then the next column. The columns it needs at its height make its width.
class TColumnFlowLayout : public QLayout {
public:
    explicit TColumnFlowLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(1, 1, 1, 1);
        setSpacing(1);
    }
    ~TColumnFlowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // All in one column, as the design has them.
    QSize sizeHint() const override { return Extent(Shown(), columns_); }
    // One button high; as wide as the columns the last height needed.
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        return QSize(Extent(Shown(), columns_).width(), Cell().height() + m.top() + m.bottom());
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const std::vector<QLayoutItem*> shown = Shown();
        const int n = std::max(1, static_cast<int>(shown.size()));
        QSize cell = Cell();
        const QMargins m = contentsMargins();
        const int room = rect.height() - m.top() - m.bottom() + spacing();
        // Buttons a little lower than they would be keep to one column while their glyphs still
        // show whole; only where that is not enough does a further column begin.
        const int fitting = room / n - spacing();
        if (fitting < cell.height() && fitting >= LowestCell()) cell.setHeight(fitting);
        const int step = cell.height() + spacing();
        const int rows = std::max(1, room / std::max(1, step));
        const int columns = std::max(1, (static_cast<int>(shown.size()) + rows - 1) / rows);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const int col = static_cast<int>(k) / rows, row = static_cast<int>(k) % rows;
            shown[k]->setGeometry(QRect(rect.left() + m.left() + col * (cell.width() + spacing()),
                                        rect.top() + m.top() + row * step, cell.width(), cell.height()));
        }
        // Another count of columns changes the width the window gives the bar.
        if (columns != columns_) {
            columns_ = columns;
            invalidate();
            if (parentWidget()) parentWidget()->updateGeometry();
        }
    }

private:
    std::vector<QLayoutItem*> Shown() const {
        std::vector<QLayoutItem*> shown;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) shown.push_back(item);
        return shown;
    }
    // Every button in a cell of the largest one's size.
    QSize Cell() const {
        QSize cell(0, 0);
        for (QLayoutItem* item : Shown())
            cell = cell.expandedTo(item->sizeHint());
        return cell;
    }
    // The lowest a button may be: its glyph and a frame around it.
    int LowestCell() const {
        int lowest = 0;
        for (QLayoutItem* item : Shown())
            if (const auto* button = qobject_cast<const QToolButton*>(item->widget()))
                lowest = std::max(lowest, button->iconSize().height() + 4);
        return lowest > 0 ? lowest : Cell().height();
    }
    // The size of the buttons in this many columns, with the margins.
    QSize Extent(const std::vector<QLayoutItem*>& shown, int columns) const {
        const QSize cell = Cell();
        const QMargins m = contentsMargins();
        const int n = static_cast<int>(shown.size());
        const int rows = std::max(1, (n + columns - 1) / std::max(1, columns));
        const int width = columns * cell.width() + (columns - 1) * spacing();
        const int height = rows * cell.height() + (rows - 1) * spacing();
        return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
    }

    std::vector<QLayoutItem*> items_;
    int columns_ = 1;
};

// Builds the rows under the window, keeping what each name became.
class TControlBuilder {
public:
    TControlBuilder(TMainForm& form, QWidget* topStrip, QWidget* secondStrip, QWidget* body,
                    QWidget* rightColumn)
        : form_(form) {
        widgets_["TopDock"] = topStrip;
        widgets_["SecondDock"] = secondStrip;
        widgets_["LeftDock"] = body;
        widgets_["Central"] = body;
        widgets_["RightColumn"] = rightColumn;
    }

    QObject* Build(const TControlRow& row) {
        QObject* control = Make(row);
        control->setObjectName(QString::fromLatin1(row.Name));
        row.Bind(form_, control);
        ApplyState(row, control);
        return control;
    }

private:
    QObject* Make(const TControlRow& row) {
        const QString text = QString::fromUtf8(row.Text);
        switch (row.Kind) {
        case TKind::Menu: {
            QMenu* menu = form_.menuBar()->addMenu(text);
            menus_[row.Name] = menu;
            return menu->menuAction();
        }
        case TKind::SubMenu: {
            QMenu* menu = menus_.at(row.Parent)->addMenu(text);
            menus_[row.Name] = menu;
            return menu->menuAction();
        }
        case TKind::Item:
            return menus_.at(row.Parent)->addAction(text);
        case TKind::Popup: {
            auto* menu = new QMenu(&form_);
            menus_[row.Name] = menu;
            return menu;
        }
        case TKind::ToolBar: {
            QWidget* bar = Place(row, new QWidget);
            if (Has(row, 'F')) new TColumnFlowLayout(bar);
            return bar;
        }
        case TKind::ToolButton:
        case TKind::SpeedButton: {
            auto* button = new QToolButton;
            button->setText(text);
            button->setAutoRaise(row.Kind == TKind::SpeedButton);
            return Place(row, button);
        }
        case TKind::Panel: {
            auto* panel = new QLabel(text);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            panel->setAlignment(Qt::AlignCenter);
            return Place(row, panel);
        }
        case TKind::Label:
            return Place(row, new QLabel(text));
        case TKind::PageControl:
            return Place(row, new QTabWidget);
        case TKind::Page: {
            auto* tabs = static_cast<QTabWidget*>(widgets_.at(row.Parent));
            auto* page = new QWidget;
            tabs->addTab(page, text);
            if (Has(row, 'T')) tabs->setTabVisible(tabs->indexOf(page), false);
            widgets_[row.Name] = page;
            return page;
        }
        case TKind::ScrollBox: {
            auto* area = new QScrollArea;
            auto* content = new QWidget;
            area->setWidget(content);
            Place(row, area);
            widgets_[row.Name] = content; // children go onto the scrolled content
            return area;
        }
        case TKind::Edit:
            return Place(row, new QLineEdit(text));
        case TKind::ComboBox: {
            auto* combo = new QComboBox;
            combo->addItems(DesignItems(row.Name));
            return Place(row, combo);
        }
        case TKind::UpDown: {
            auto* upDown = new QSpinBox;
            upDown->setRange(0, 9999);
            upDown->setValue(0);
            return Place(row, upDown);
        }
        case TKind::RadioGroup:
            return Place(row, new TRadioGroup(QString(), DesignItems(row.Name), nullptr));
        case TKind::ListBox:
            return Place(row, new QListWidget);
        case TKind::Image:
            return Place(row, new TImageWidget(row.W, row.H));
        case TKind::StringGrid:
            return Place(row, new TStringGridWidget(&form_.ObjectStringGridModel));
        case TKind::TreeView:
            return Place(row, new TTreeViewWidget(&form_.ObjectTreeViewModel));
        case TKind::XTreeView:
            return Place(row, new TXTreeViewWidget(&form_.ObjectXTreeViewModel));
        case TKind::StatusBar: {
            auto* bar = new QStatusBar;
            form_.setStatusBar(bar);
            return bar;
        }
        case TKind::Timer: {
            auto* timer = new QTimer(&form_);
            timer->setInterval(row.W);
            return timer;
        }
        }
        return nullptr;
    }

    // Puts a widget into its parent: at its own place, or into the parent's row or column.
    QWidget* Place(const TControlRow& row, QWidget* widget) {
        QWidget* parent = widgets_.at(row.Parent);
        widget->setParent(parent);
        if (row.W > 0) {
            widget->setGeometry(row.X, row.Y, row.W, row.H);
        } else {
            if (!parent->layout()) {
                const bool across = rows_.count(parent) > 0;
                QBoxLayout* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(parent))
                                            : static_cast<QBoxLayout*>(new QVBoxLayout(parent));
                layout->setContentsMargins(1, 1, 1, 1);
                layout->setSpacing(1);
            }
            parent->layout()->addWidget(widget);
        }
        widgets_[row.Name] = widget;
        if (Has(row, 'R')) rows_.insert(widget);
        return widget;
    }

    void ApplyState(const TControlRow& row, QObject* control) {
        if (auto* action = qobject_cast<QAction*>(control)) {
            action->setCheckable(Has(row, 'C'));
            action->setChecked(Has(row, 'K'));
            action->setEnabled(!Has(row, 'D'));
            action->setVisible(!Has(row, 'H'));
            if (*row.Shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
            if (action->isCheckable()) KeepCheckForHandler(action);
            return;
        }
        auto* widget = qobject_cast<QWidget*>(control);
        if (!widget || row.Kind == TKind::Page) return;
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            if (row.Group > 0) GroupOf(row)->Add(button);
            if (Has(row, 'C')) button->setCheckable(true);
            button->setChecked(Has(row, 'K'));
        }
        widget->setEnabled(!Has(row, 'D'));
        if (Has(row, 'H')) widget->setHidden(true);
    }

    TSpeedGroup* GroupOf(const TControlRow& row) {
        TSpeedGroup*& group = form_.SpeedGroups[row.Group];
        if (!group) group = new TSpeedGroup(Has(row, 'U'), &form_);
        return group;
    }

    TMainForm& form_;
    std::map<std::string, QWidget*> widgets_;
    std::map<std::string, QMenu*> menus_;
    std::set<QWidget*> rows_;
};

// The right column as wide as its result grid needs to show every column whole, from the room
// the pages leave beside their pictures (each page keeps what shows its picture whole); never
// narrower than the design's column. It ends with the grid.
class TRightColumnFit : public QObject {
public:
    static constexpr int kDesignWidth = 300;
    TRightColumnFit(QWidget* body, QWidget* column, QTabWidget* pages, TStringGridWidget* grid,
                    std::vector<QScrollArea*> pictures)
        : QObject(grid), column_(column), pages_(pages), grid_(grid), pictures_(std::move(pictures)) {
        column_->setFixedWidth(kDesignWidth);
        body->installEventFilter(this);
        grid_->OnNaturalWidth = [this] { Fit(); };
        connect(pages_, &QTabWidget::currentChanged, this, [this] { Fit(); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) Fit();
        return false;
    }

private:
    void Fit() {
        // Widths between the column's edge and the grid's stay as they are.
        const int wanted = column_->width() - grid_->width() + grid_->NaturalWidth();
        const int room = column_->width() + PagesRoom();
        const int width = std::max(kDesignWidth, std::min(wanted, room));
        if (width != column_->minimumWidth()) column_->setFixedWidth(width);
    }
    // What the pages show beside the widest of their pictures, with its page's margins, frame and
    // the vertical scroll bar a picture taller than its page needs.
    int PagesRoom() const {
        const QWidget* shown = pages_->currentWidget();
        if (!shown) return 0;
        int widest = 0;
        for (const QScrollArea* area : pictures_) {
            const QWidget* page = area->parentWidget();
            const QMargins margins = page->layout() ? page->layout()->contentsMargins() : QMargins();
            const int frames = 2 * area->frameWidth();
            const bool tall =
                area->widget()->height() + frames + margins.top() + margins.bottom() > shown->height();
            widest = std::max(widest, margins.left() + margins.right() + frames + area->widget()->width() +
                                          (tall ? area->verticalScrollBar()->sizeHint().width() : 0));
        }
        return shown->width() - widest;
    }

    QWidget* column_;
    QTabWidget* pages_;
    TStringGridWidget* grid_;
    std::vector<QScrollArea*> pictures_;
};

} // namespace

void TMainForm::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* topStrip = new QWidget(central);
    auto* secondStrip = new QWidget(central);
    auto* body = new QWidget(central);
    for (QWidget* strip : {topStrip, secondStrip}) {
        auto* across = new QHBoxLayout(strip);
        across->setContentsMargins(0, 0, 0, 0);
        across->setSpacing(4);
        column->addWidget(strip);
    }
    column->addWidget(body, 1);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* rightColumn = new QWidget;

    TControlBuilder builder(*this, topStrip, secondStrip, body, rightColumn);
    for (const TControlRow& row : ControlRows)
        controls_.push_back(builder.Build(row));

    static_cast<QHBoxLayout*>(topStrip->layout())->addStretch(1);
    static_cast<QHBoxLayout*>(secondStrip->layout())->addStretch(1);
    bodyLayout->setStretchFactor(PageControl1, 1);
    rightColumn->setParent(body);
    bodyLayout->addWidget(rightColumn);
    // The scrolled pictures keep their own size.
    for (QScrollArea* area : {ScrollBox1, ViewScrollBox})
        area->widget()->resize(area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).size());
    new TRightColumnFit(body, rightColumn, PageControl1, ObjectStringGrid, {ScrollBox1, ViewScrollBox});
    PanelDRO->setMinimumHeight(202);
    // The readouts are read from across the bench.
    QFont readout = font();
    readout.setPixelSize(22);
    readout.setBold(true);
    for (QLabel* label : {Panel_X, Panel_Y, Panel_Z, Panel_R, Panel_A, Xdimension, Ydimension, Zdimension,
                          Rdimension, Adimension})
        label->setFont(readout);
    // The element trees: read-only rows without buttons or lines.
    for (QTreeView* tree :
         {static_cast<QTreeView*>(ObjectTreeView), static_cast<QTreeView*>(ObjectXTreeView)}) {
        tree->setIndentation(19);
        tree->setRootIsDecorated(false);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setMouseTracking(true); // hot tracking
    }
}

void TMainForm::ConnectCommands() {
    for (std::size_t i = 0; i < std::size(ControlRows); ++i) {
        const TControlRow& row = ControlRows[i];
        if (row.Command.Way != TCommand::TWay::Runs) continue;
        QObject* control = controls_[i];
        const auto run = [this, command = row.Command.Run, control] { RunCommand(command, control); };
        switch (row.Kind) {
        case TKind::Item: {
            auto* item = static_cast<QAction*>(control);
            connect(item, &QAction::triggered, this, run);
            // The window holds every item with a key, so the key works while its menu is hidden.
            if (*row.Shortcut) addAction(item);
            break;
        }
        case TKind::ToolButton:
        case TKind::SpeedButton:
            connect(static_cast<QToolButton*>(control), &QToolButton::clicked, this, run);
            break;
        case TKind::ComboBox:
            connect(static_cast<QComboBox*>(control), &QComboBox::activated, this, run);
            break;
        case TKind::UpDown:
            connect(static_cast<QSpinBox*>(control), &QSpinBox::valueChanged, this, run);
            break;
        case TKind::RadioGroup:
            static_cast<TRadioGroup*>(control)->OnClick = run;
            break;
        case TKind::PageControl:
            connect(static_cast<QTabWidget*>(control), &QTabWidget::currentChanged, this, run);
            break;
        case TKind::TreeView:
        case TKind::XTreeView:
            connect(static_cast<QTreeView*>(control), &QTreeView::clicked, this, run);
            break;
        case TKind::Panel:
        case TKind::Label:
            new TClickHook(static_cast<QWidget*>(control), row.Command.OnDoubleClick, run);
            break;
        case TKind::Timer:
            // A tick is no operator's command: it runs bare.
            connect(static_cast<QTimer*>(control), &QTimer::timeout, this,
                    [this, command = row.Command.Run, control] { command(*this, control); });
            break;
        default:
            break;
        }
    }
}

std::vector<QObject*> TMainForm::PartCommands() const {
    std::vector<QObject*> controls;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (ControlRows[i].Command.ChangesPart || Has(ControlRows[i], 'P')) controls.push_back(controls_[i]);
    return controls;
}

std::vector<TMainForm::TCommandedControl> TMainForm::CommandedControls() const {
    std::vector<TCommandedControl> controls;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (ControlRows[i].Command.Way == TCommand::TWay::Runs && IsCommandKind(ControlRows[i].Kind))
            controls.push_back({ControlRows[i].Name, controls_[i]});
    return controls;
}

bool TMainForm::HasCommand(const QObject* control) const {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == control) return ControlRows[i].Command.Way != TCommand::TWay::Off;
    return true; // not a row of the table: its own panel answers for it
}

// Every command sees the windows made after this one and the language as they are now, and its
// states are shown on the controls afterwards.
void TMainForm::RunCommand(void (*command)(TMainForm&, QObject*), QObject* control) {
    ReadoutPanel.Chooser = ReCoorSetupForm;
    ReadoutPanel.Language = IniLanguage;
    command(*this, control);
    ShowCommandStates();
}
