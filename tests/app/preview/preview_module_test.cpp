// The program as it is linked, without the preview: the browser engine comes with the first
// preview, from the module beside the program, and the face it makes shows a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <memory>

#include "app/document/tagvane_doc.h"
#include "app/preview_face.h"
#include "app/preview_module_loader.h"

namespace {
bool Mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

TEST(PreviewModuleTest, TheEngineComesWithTheModuleOnFirstNeedOnly) {
    EXPECT_FALSE(Mapped("libQt6WebEngineCore")) << "the program links the browser engine";
    EXPECT_FALSE(Mapped("libtagvane_preview"));

    QString error;
    PreviewModule* module = LoadPreviewModule(&error);
    ASSERT_NE(module, nullptr) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(Mapped("libtagvane_preview"));
    EXPECT_TRUE(Mapped("libQt6WebEngineCore"));
    EXPECT_EQ(LoadPreviewModule(), module) << "loaded once";

    // Every symbol of the module was bound as it loaded; making a face and a link uses the
    // program's own code from it.
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument(QStringLiteral("Untitled")));
    PreviewFace* face = module->MakeFace(&doc, nullptr);
    std::unique_ptr<QWidget> widget(face->Widget());
    face->OnInitialUpdate();
    EXPECT_NE(face->View(), nullptr);
    std::unique_ptr<PreviewLinkFace> link = module->MakeLink(
        *face, doc.Buffer(), [] { return CPoint(0, 0); }, [](CPoint) {});
    link->SetOn(true);
    EXPECT_NE(link->Link(), nullptr);
    link.reset();
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
