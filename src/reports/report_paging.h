#pragma once
// The print range and the paging rules the preview windows and the printing
// share: page numbers of the range counted from 1, the Previous and Next
// states, and the zoom rules.
#include <optional>
#include <string_view>

namespace quella {

// The last page of the print range of a document of pageCount pages: the
// ending page when it is above 0, below the page count and above the starting
// page; otherwise the page count.
int PrintRangeLast(int pageCount, int startingPage, int endingPage);

// The Page box number of a document page (1 for the starting page), and back.
inline int PageBoxNumber(int documentPage, int startingPage) { return documentPage - startingPage + 1; }
inline int DocumentPageOf(int pageBoxNumber, int startingPage) { return pageBoxNumber + startingPage - 1; }

// The document pages the preview windows page through: startingPage..L,
// clamped into the document.
struct PageRange {
    int first = 1;
    int last = 1;
};
PageRange PreviewRange(int pageCount, int startingPage, int endingPage);

struct PagingState {
    bool previous = false;
    bool next = false;
};
// Previous and Next for the document page shown: both off for a one-page
// document; within the range otherwise.
PagingState PagingFor(int shownPage, const PageRange& range, int pageCount);

// A document page asked for by a Page box text ("3"): within the range, or
// nullopt for a blank or non-numeric text.
std::optional<int> PageFromBoxText(std::string_view text, const PageRange& range, int startingPage);

// The zoom from a typed Zoom box text: below 1 gives 1, above 200 (or not a
// number) 200, else the value rounded; nullopt for a blank text.
std::optional<int> ZoomFromTypedText(std::string_view text);
// The zoom from a Zoom box list choice: the value; nullopt when not a number.
std::optional<int> ZoomFromChoice(std::string_view text);
// A click on the page: +10 with the left button up to 200, -10 with the right
// one from 10; never below 1.
int ZoomAfterClick(int zoom, int button);

// Stored page values: start 1..32766 else 1, end 0..32766 else 0, spacing
// 1..32766 else 100.
int CheckedStartingPage(double value);
int CheckedEndingPage(double value);
int CheckedLineSpacing(double value);

}  // namespace quella
