#pragma once

#include "editor/search/find_dialog_model.h"

class CEditView;
class CTextView;
class Profile;

// A view's search commands: Find (Ctrl+F), repeat (F3) and Replace (Ctrl+H), with the
// last search that F3 repeats and the settings that seed the dialogs.
class ViewSearch {
public:
    // Where the dialogs' fields are kept between runs; may be null.
    void SetProfile(Profile* value) { profile = value; }
    // The view's text was replaced: F3 has nothing to repeat until the next Find.
    void Forget() { last = LastSearch{}; }
    const LastSearch& Last() const { return last; }

    // Find and repeat; Replace is left to the editing view (RunReplace).
    bool OnCommand(CTextView& view, int id);
    bool OnUpdateCommand(int id, bool& enabled) const;
    void RunReplace(CEditView& view);

private:
    void RunFind(CTextView& view);
    void Repeat(CTextView& view);

    LastSearch last;
    Profile* profile = nullptr;
};
