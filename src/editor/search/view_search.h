#pragma once

#include "editor/search/find_dialog_model.h"

class CEditView;
class CTextView;
class Profile;

// A view's search commands: Find (Ctrl+F), repeat (F3) and Replace (Ctrl+H), with the
// last search that F3 repeats and the settings that seed the dialogs. Whoever makes the
// view gives it its search, which puts these commands into the view's command table.
class ViewSearch {
public:
    ViewSearch() = default;
    ViewSearch(const ViewSearch&) = delete;
    ViewSearch& operator=(const ViewSearch&) = delete;

    // Puts the search commands into the view's table, and has the view's reset forget the
    // last search. The view's table keeps pointers to this search, which must outlive it
    // or go with it.
    void Attach(CEditView& view);
    // Where the dialogs' fields are kept between runs; may be null.
    void SetProfile(Profile* value) { profile = value; }
    // The view's text was replaced: F3 has nothing to repeat until the next Find.
    void Forget() { last = LastSearch{}; }
    const LastSearch& Last() const { return last; }

private:
    void RunFind(CTextView& view);
    // F3 searches as the last search went; Shift+F3 (`reversed`) the other way.
    void Repeat(CTextView& view, bool reversed = false);
    void RunReplace(CEditView& view);

    LastSearch last;
    Profile* profile = nullptr;
};
