#pragma once
// The program's help window: our help book in a browser with back and
// forward, links between topics, and beside it the Contents, an Index of the
// topic titles and a full-text Search. One window, made on first use and
// then brought to the front by each help command.
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "help/core/help_book.h"

class QLineEdit;
class QListWidget;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QUrl;
class QWidget;

namespace quella::help {

inline constexpr const char* NoTopicText = "No help topic for this window yet.";
inline constexpr const char* LinkOutsideText = "This link leads outside the help, so it is not followed.";

class HelpViewer {
public:
    // `folder` holds the pages; `owner` (the main window) keeps the window above it.
    HelpViewer(std::filesystem::path folder, QWidget* owner = nullptr);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Help > Contents from the menu.
    void ShowContents();
    // A window's help context: its topic, or the contents saying there is none.
    void ShowTopic(int number);
    // A page reached by name (About Norvane Software).
    void ShowPage(const std::string& file);
    // A text file of the program's own (the Readme), when no desktop program shows it.
    void ShowDocument(const std::filesystem::path& file);
    // Help > Search for Help On: the search box, ready for typing.
    void ShowSearch();
    // Lists the topics that hold every word of the text.
    void Search(const QString& words);

    const HelpBook& Book() const { return book_; }
    bool IsShown() const;
    // The page shown ("topic-17.html"), and the status line.
    std::string CurrentPage() const;
    QString StatusText() const;
    QWidget* Window();
    QTextBrowser* Browser();
    QTabWidget* Tabs();
    QLineEdit* SearchBox();
    QListWidget* SearchResults();
    QListWidget* IndexList();
    QListWidget* ContentsList();

private:
    struct Ui;
    void Build();
    void Present();
    void Open(const std::string& file, const QString& status = {});
    // A clicked link: opened when it leads to a page of the help folder.
    void FollowLink(const QUrl& link);

    HelpBook book_;
    QWidget* owner_;
    std::unique_ptr<Ui> ui_;
    // The file name of a document shown in place of a topic, else empty.
    std::string document_;
};

}  // namespace quella::help
