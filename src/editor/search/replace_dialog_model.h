#pragma once

#include <string_view>

#include "editor/text/buffer_view.h"
#include "platform/geometry.h"
#include "platform/search_dialogs.h"

class CEditView;
class CTextBuffer;
class Profile;

// Replaces the selected text, which then covers the new text, caret and anchor at its end.
// A selection on one line is replaced as one undo step. False without a selection or
// when the text cannot change.
bool ReplaceSelection(CEditView& view, std::string_view text);

// One run of the Replace dialog over a view. The selection the dialog opened with is the
// range searched in the selection scope and is followed through every change, so it
// covers the same text, replacements included, when the dialog closes.
class CReplaceDialogModel : public ReplaceDialogDriver, private CBufferView {
public:
    // `profile` may be null (nothing is read or stored).
    CReplaceDialogModel(CEditView& view, Profile* profile);
    ~CReplaceDialogModel() override;
    CReplaceDialogModel(const CReplaceDialogModel&) = delete;
    CReplaceDialogModel& operator=(const CReplaceDialogModel&) = delete;

    ReplaceFields& Fields() override { return fields; }
    Result FindNext() override;
    Result Replace() override;
    int ReplaceAll() override;
    bool EncodeText(std::u16string_view text, std::string& bytes) const override;
    std::u16string DecodeText(std::string_view bytes) const override;

    // The dialog has closed: the opening selection comes back and the fields are stored.
    void Finish();

private:
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;
    // Neither text may be empty (find) or hold a line break or NUL.
    bool Searchable() const;
    bool InSelection() const { return fields.scope == ReplaceFields::Selection; }
    CPoint RangeBegin() const;
    Result NextOccurrence();

    CEditView& view;
    CTextBuffer* buffer;
    Profile* profile;
    ReplaceFields fields;
    bool found = false;
    CPoint foundPos;
    CPoint currentPos;
    // The opening selection, kept in step with every change.
    CPoint blockBegin;
    CPoint blockEnd;
};
