#include "app/child_frame.h"

#include "app/tagvane_doc.h"

CChildFrame::CChildFrame(CTagvaneDoc* doc) : document(doc) {
    // The source and preview faces are placed here once they exist.
    setWidget(new QWidget);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    UpdateTitle();
}

void CChildFrame::UpdateTitle() { setWindowTitle(document->Title()); }
