// The main window's controls, made from the control table (mainformcontrols.inc): each row gives
// a control its class, parent, name, design state and place.
#include "acquisitiondeviceform.h"
#include "imagewidget.h"
#include "mainform.h"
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
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <map>
#include <set>
#include <string>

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
};

// clang-format off
const TControlRow ControlRows[] = {
#define CONTROL(name, kind, parent, flags, group, shortcut, text, x, y, w, h)                        \
    {#name, TKind::kind, #parent, flags, group, shortcut, text, x, y, w, h,                            \
     [](TMainForm& form, QObject* control) { form.name = static_cast<TMainFormKinds::kind*>(control); }},
#include "mainformcontrols.inc"
#undef CONTROL
};
// clang-format on

bool Has(const TControlRow& row, char flag) {
    return std::strchr(row.Flags, flag) != nullptr;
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

    void Build(const TControlRow& row) {
        QObject* control = Make(row);
        control->setObjectName(QString::fromLatin1(row.Name));
        row.Bind(form_, control);
        ApplyState(row, control);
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
        case TKind::ToolBar:
            return Place(row, new QWidget);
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
    rightColumn->setFixedWidth(300);

    TControlBuilder builder(*this, topStrip, secondStrip, body, rightColumn);
    for (const TControlRow& row : ControlRows)
        builder.Build(row);

    static_cast<QHBoxLayout*>(topStrip->layout())->addStretch(1);
    static_cast<QHBoxLayout*>(secondStrip->layout())->addStretch(1);
    bodyLayout->setStretchFactor(PageControl1, 1);
    rightColumn->setParent(body);
    bodyLayout->addWidget(rightColumn);
    // The scrolled pictures keep their own size.
    for (QScrollArea* area : {ScrollBox1, ViewScrollBox})
        area->widget()->resize(area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).size());
    PanelDRO->setMinimumHeight(202);
    static_cast<QBoxLayout*>(tbImage->layout())->addStretch(1);
    // The readouts are read from across the bench.
    QFont readout = font();
    readout.setPixelSize(22);
    readout.setBold(true);
    for (QLabel* label : {Panel_X, Panel_Y, Panel_Z, Panel_R, Panel_A, Xdimension, Ydimension, Zdimension,
                          Rdimension, Adimension})
        label->setFont(readout);
    // The element trees: read-only rows without buttons or lines.
    for (QTreeWidget* tree :
         {static_cast<QTreeWidget*>(ObjectTreeView), static_cast<QTreeWidget*>(ObjectXTreeView)}) {
        tree->setIndentation(19);
        tree->setRootIsDecorated(false);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setMouseTracking(true); // hot tracking
    }
}
