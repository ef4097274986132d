/*
 * Shows the help book in one window, with a browser on the right and the Contents, Index and
 * Search tabs on the left. The book is read at construction, but the widgets are made by Build,
 * which the showing methods call first and which does nothing while the window exists. Topics
 * chosen in the lists go through Open, which loads the page, sets the status line and brings the
 * window forward, while links clicked in a page go through FollowLink. A plain document bypasses
 * the page loading, and its name is kept in document_ so that CurrentPage can report it.
 */
#include "help/help_viewer.h"
#include "services/wiring_report.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace quella::help {

namespace {

// Lies above Qt::UserRole, where Qt keeps no roles of its own; it carries the page's file name
// behind the visible title.
constexpr int FileRole = Qt::UserRole + 1;

QListWidgetItem* AddItem(QListWidget* list, const HelpTopic& t)
{
    // Title and file are copied into the item, which joins the list through its parent argument.
    auto* item = new QListWidgetItem(QString::fromStdString(t.title), list);
    item->setData(FileRole, QString::fromStdString(t.file));
    return item;
}

}  // namespace

// The window is a QPointer because its owner may delete it first, which sets it to null. The other
// pointers belong to the window's widget tree and are not to be deleted here.
struct HelpViewer::Ui {
    QPointer<QWidget> window;
    QTextBrowser* browser = nullptr;
    QTabWidget* tabs = nullptr;
    QListWidget* contents = nullptr;
    QLineEdit* indexBox = nullptr;
    QListWidget* index = nullptr;
    QLineEdit* searchBox = nullptr;
    QListWidget* results = nullptr;
    QStatusBar* status = nullptr;
};

HelpViewer::HelpViewer(std::filesystem::path folder, QWidget* owner)
    : book_(HelpBook::Read(folder)), owner_(owner), ui_(std::make_unique<Ui>())
{}

HelpViewer::~HelpViewer()
{
    // The owner, as Qt parent, deletes the window if it goes first; then the QPointer is null and
    // nothing is left to delete.
    if (ui_->window) delete ui_->window.data();
}

void HelpViewer::Build()
{
    // Also lets the window be made anew after its owner has deleted it, since the QPointer is null
    // again.
    if (ui_->window) return;
    // Qt::Window keeps this a window of its own although it has a parent.
    auto* w = new QWidget(owner_, Qt::Window);
    w->setObjectName(QStringLiteral("frmHelpViewer"));
    w->setWindowTitle(QStringLiteral("QUELLA Help"));
    w->resize(900, 620);
    PublishUnsetLinks(w, UnsetOf({{owner_ != nullptr, "owner"}}));
    ui_->window = w;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(w);
    QAction* back = bar->addAction(QStringLiteral("Back"));
    QAction* forward = bar->addAction(QStringLiteral("Forward"));
    QAction* contents = bar->addAction(QStringLiteral("Contents"));
    back->setEnabled(false);
    forward->setEnabled(false);
    layout->addWidget(bar);

    auto* split = new QSplitter(w);
    layout->addWidget(split, 1);
    // The tabs are addressed by position elsewhere: 0 is Contents, 1 Index and 2 Search. Adding or
    // moving a tab means changing ShowContents, ShowTopic, ShowSearch, Search and the
    // tabBarClicked handler.
    ui_->tabs = new QTabWidget(split);
    ui_->browser = new QTextBrowser(split);
    ui_->browser->setObjectName(QStringLiteral("browser"));
    // Pages are opened by bare file name, which the browser looks up in this folder.
    ui_->browser->setSearchPaths({QString::fromStdString(book_.Folder().string())});
    // Links are followed by FollowLink, which keeps them inside the help folder.
    ui_->browser->setOpenLinks(false);
    ui_->browser->setOpenExternalLinks(false);
    // The tabs keep their width when the window grows and the browser takes the rest. The starting
    // sizes, 260 and 640, add up to the window's 900.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 640});

    ui_->contents = new QListWidget;
    for (const HelpTopic& t : book_.Topics())
        if (t.file != ContentsPage) AddItem(ui_->contents, t);
    ui_->tabs->addTab(ui_->contents, QStringLiteral("Contents"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(new QLabel(QStringLiteral("Type the first letters of a title:")));
    ui_->indexBox = new QLineEdit;
    indexLayout->addWidget(ui_->indexBox);
    ui_->index = new QListWidget;
    for (const HelpTopic* t : book_.Index())
        if (t->file != ContentsPage) AddItem(ui_->index, *t);
    indexLayout->addWidget(ui_->index, 1);
    ui_->tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(new QLabel(QStringLiteral("Type the words to find:")));
    auto* searchRow = new QHBoxLayout;
    ui_->searchBox = new QLineEdit;
    ui_->searchBox->setObjectName(QStringLiteral("txtSearch"));
    auto* find = new QPushButton(QStringLiteral("&List Topics"));
    searchRow->addWidget(ui_->searchBox, 1);
    searchRow->addWidget(find);
    searchLayout->addLayout(searchRow);
    ui_->results = new QListWidget;
    searchLayout->addWidget(ui_->results, 1);
    ui_->tabs->addTab(searchPage, QStringLiteral("Search"));

    ui_->status = new QStatusBar(w);
    layout->addWidget(ui_->status);

    QObject::connect(back, &QAction::triggered, ui_->browser, &QTextBrowser::backward);
    QObject::connect(forward, &QAction::triggered, ui_->browser, &QTextBrowser::forward);
    QObject::connect(contents, &QAction::triggered, w, [this] { Open(ContentsPage); });
    // Back and Forward start disabled and follow the browser's history from here on.
    QObject::connect(ui_->browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QObject::connect(ui_->browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QObject::connect(ui_->browser, &QTextBrowser::anchorClicked, w, [this](const QUrl& link) { FollowLink(link); });
    const auto openItem = [this](QListWidgetItem* item) {
        // The file name comes from FileRole, so two topics with the same title still open their
        // own pages.
        if (item) Open(item->data(FileRole).toString().toStdString());
    };
    for (QListWidget* list : {ui_->contents, ui_->index, ui_->results}) {
        QObject::connect(list, &QListWidget::itemActivated, w, openItem);
        QObject::connect(list, &QListWidget::itemClicked, w, openItem);
    }
    // Typing moves the highlight to the first title that begins with the text, in either case, but
    // opens nothing; Return opens the highlighted title. An emptied box matches the first title,
    // and a text without a match leaves the highlight where it was.
    QObject::connect(ui_->indexBox, &QLineEdit::textChanged, w, [this](const QString& text) {
        for (int i = 0; i < ui_->index->count(); ++i) {
            QListWidgetItem* item = ui_->index->item(i);
            if (item->text().startsWith(text, Qt::CaseInsensitive)) {
                ui_->index->setCurrentItem(item);
                ui_->index->scrollToItem(item);
                return;
            }
        }
    });
    QObject::connect(ui_->indexBox, &QLineEdit::returnPressed, w,
                     [this, openItem] { openItem(ui_->index->currentItem()); });
    QObject::connect(ui_->searchBox, &QLineEdit::returnPressed, w, [this] { Search(ui_->searchBox->text()); });
    QObject::connect(find, &QPushButton::clicked, w, [this] { Search(ui_->searchBox->text()); });
    // A tab with a box to type in is chosen to type there.
    QObject::connect(ui_->tabs, &QTabWidget::tabBarClicked, w, [this](int tab) {
        QLineEdit* box = tab == 1 ? ui_->indexBox : tab == 2 ? ui_->searchBox : nullptr;
        // Once the tab's page shows: a box on a hidden page takes no focus.
        if (box)
            QMetaObject::invokeMethod(
                box, [box] { box->setFocus(Qt::TabFocusReason); }, Qt::QueuedConnection);
    });
    // Escape closes the help as it closes the help lists.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    escape->setContext(Qt::WindowShortcut);
    // Closing hides the window, as it is not set to delete itself on close, so the page and the
    // lists are still there next time.
    QObject::connect(escape, &QShortcut::activated, w, &QWidget::close);
}

void HelpViewer::Present()
{
    ui_->window->show();
    ui_->window->raise();
    ui_->window->activateWindow();
}

void HelpViewer::Open(const std::string& file, const QString& status)
{
    Build();
    // From here on CurrentPage answers with the browser's page again, not with a document shown
    // earlier.
    document_.clear();
    ui_->browser->setSource(QUrl(QString::fromStdString(file)));
    if (status.isEmpty())
        ui_->status->clearMessage();
    else
        ui_->status->showMessage(status);
    Present();
}

void HelpViewer::FollowLink(const QUrl& link)
{
    // A link followed clears what the status line said of the page before.
    ui_->status->clearMessage();
    // Resolving against the current page turns a bare "#part" into that page's name plus the
    // fragment.
    const QUrl target = ui_->browser->source().resolved(link);
    // A link with another scheme, such as a web address, skips this block and ends at the message
    // below.
    if (target.scheme().isEmpty() || target.isLocalFile()) {
        namespace fs = std::filesystem;
        const fs::path named =
            target.isLocalFile() ? fs::path(target.toLocalFile().toStdString()) : fs::path(target.path().toStdString());
        std::error_code ec;
        // A failure here shows as an empty path, which is checked below, because the next call
        // overwrites ec.
        const fs::path folder = fs::weakly_canonical(book_.Folder(), ec);
        // Where the link leads once every "..", and every link on the way, is followed.
        const fs::path page = fs::weakly_canonical(named.is_absolute() ? named : book_.Folder() / named, ec);
        // The page must lie directly in the help folder: a page in a subfolder is refused, as is a
        // name that is no regular file.
        if (!ec && !folder.empty() && page.parent_path() == folder && fs::is_regular_file(page, ec)) {
            QUrl inside(QString::fromStdString(page.filename().string()));
            inside.setFragment(target.fragment());
            // A link within the page shown only scrolls. On topic-17.html, "#units" gives the same
            // file name and a fragment, so the page is not loaded again.
            if (page.filename() == fs::path(ui_->browser->source().path().toStdString()).filename() &&
                target.hasFragment())
                ui_->browser->scrollToAnchor(target.fragment());
            else
                ui_->browser->setSource(inside);
            return;
        }
    }
    ui_->status->showMessage(QString::fromUtf8(LinkOutsideText));
}

void HelpViewer::ShowContents()
{
    Build();
    ui_->tabs->setCurrentIndex(0);
    Open(ContentsPage);
}

void HelpViewer::ShowTopic(int number)
{
    // A number without a topic leads to the contents page, with the status line saying so.
    if (book_.Topic(number)) {
        Open(HelpBook::TopicFile(number));
        return;
    }
    Build();
    ui_->tabs->setCurrentIndex(0);
    Open(ContentsPage, QString::fromUtf8(NoTopicText));
}

void HelpViewer::ShowPage(const std::string& file)
{
    // A name the book does not know falls back to the contents.
    if (book_.Page(file))
        Open(file);
    else
        ShowContents();
}

void HelpViewer::ShowDocument(const std::filesystem::path& file)
{
    Build();
    QFile f(QString::fromStdString(file.string()));
    // A file that cannot be opened shows as an empty page, with its path still in the status line.
    const QString text = f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
    // Shown as the plain text it is, out of the topics' history.
    ui_->browser->clearHistory();
    ui_->browser->setPlainText(text);
    document_ = file.filename().string();
    ui_->status->showMessage(QString::fromStdString(file.string()));
    Present();
}

void HelpViewer::ShowSearch()
{
    Build();
    // On first use the browser has no page yet, so the contents fill it beside the search.
    if (ui_->browser->source().isEmpty()) Open(ContentsPage);
    ui_->tabs->setCurrentIndex(2);
    Present();
    // The focus is set after Present, when the box is on a visible page and can take it; selecting
    // the old words lets typing replace them.
    ui_->searchBox->setFocus();
    ui_->searchBox->selectAll();
}

void HelpViewer::Search(const QString& words)
{
    // Search fills the results but does not show the window; a hidden window stays hidden.
    Build();
    ui_->tabs->setCurrentIndex(2);
    // Text that is already there is left alone, because setting it again would move the cursor.
    if (ui_->searchBox->text() != words) ui_->searchBox->setText(words);
    ui_->results->clear();
    const auto found = book_.Search(words.toStdString());
    for (const HelpTopic* t : found) AddItem(ui_->results, *t);
    ui_->status->showMessage(found.empty() ? QStringLiteral("No topic holds these words.")
                                           : QStringLiteral("%1 topics found.").arg(found.size()));
}

bool HelpViewer::IsShown() const { return ui_->window && ui_->window->isVisible(); }

std::string HelpViewer::CurrentPage() const
{
    // The document's name goes first, since the browser's source does not name a plain text put
    // into it.
    if (!document_.empty()) return document_;
    return ui_->browser ? ui_->browser->source().fileName().toStdString() : std::string();
}

QString HelpViewer::StatusText() const { return ui_->status ? ui_->status->currentMessage() : QString(); }

QWidget* HelpViewer::Window()
{
    // Like the accessors below, it builds the window if needed so that there is a widget to
    // return, but does not show it.
    Build();
    return ui_->window;
}
QTextBrowser* HelpViewer::Browser()
{
    Build();
    return ui_->browser;
}
QTabWidget* HelpViewer::Tabs()
{
    Build();
    return ui_->tabs;
}
QLineEdit* HelpViewer::SearchBox()
{
    Build();
    return ui_->searchBox;
}
QListWidget* HelpViewer::SearchResults()
{
    Build();
    return ui_->results;
}
QListWidget* HelpViewer::IndexList()
{
    Build();
    return ui_->index;
}
QListWidget* HelpViewer::ContentsList()
{
    Build();
    return ui_->contents;
}

}  // namespace quella::help
