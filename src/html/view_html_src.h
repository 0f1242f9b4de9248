#pragma once

#include <string>
#include <string_view>

#include "editor/edit/edit_view.h"
#include "editor/search/view_search.h"
#include "html/open_element.h"

class CTextBuffer;
class SyntaxSettings;

// The "HTML Source" face of a document: the editing view coloured by the HTML parser,
// with colours, styles and font from the application's settings. Nothing read from
// the settings is kept: every paint asks again, so a change shows on the next repaint.
// Its lines are parsed by a CHtmlColoring, whose parse state all views of the document
// share.
class CViewHTMLSrc : public CEditView {
public:
    // `documentBuffer` is the document's own buffer, which the view attaches to on its
    // initial update; neither it nor `settings` is owned.
    CViewHTMLSrc(WindowHost& host, const SyntaxSettings& settings, CTextBuffer* documentBuffer);

    // The first update applies the user's font, then the view attaches to the buffer.
    void OnInitialUpdate() override;
    // The document or the settings changed: take up the font, the tab width and the
    // colouring of style and script contents, and repaint everything.
    void OnUpdate();

    COLORREF ColorOf(int colorIndex) const override;
    COLORREF BackColorOf(int colorIndex) const override;
    bool IsItalicIndex(int colorIndex) const override;
    bool IsBoldIndex(int colorIndex) const override;
    CTextBuffer* DefaultBuffer() override { return documentBuffer; }

    // The Editing page's aids: the indentation kept on Enter, blanks for Tab, and "</"
    // closing the open element.
    bool ShowsLineNumbers() const override;
    bool KeepsIndentation() const override;
    bool TabInsertsSpaces() const override;
    void OnChar(char32_t ch) override;
    // With the caret in a tag's name, that name and its partner's are marked.
    int MarkedSpans(int line, CharSpan* spans, int max) override;
    void CaretPlaced() override;

    // The whole text, each line followed by its own break (CR LF, LF or CR, as loaded or
    // typed; only the clipboard's copy has LF breaks); empty for a text of one empty line.
    std::string GetWholeText() const;
    // Replaces the buffer's content by `text` as one undo step that the next change
    // does not merge into; false without a buffer.
    bool SetWholeText(std::string_view text);

    // The source menu; the chosen command runs here.
    bool OnContextMenu(CPoint clientPoint, bool fromKeyboard) override;

    // Find, F3 and Replace over this view, with the last search.
    ViewSearch& Search() { return search; }

private:
    // A colouring as the settings ask for, the lines' cookies to be found again.
    void ApplyColoring();

    const SyntaxSettings& settings;
    bool styleAndScript = true;  // as the colouring in use was made
    CTextBuffer* documentBuffer;
    ViewSearch search;
    TagPair marked;  // partnerLine -1: nothing marked
};
