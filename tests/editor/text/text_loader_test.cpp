// A load hands the lines it finds to the document listeners that follow it: every line
// once, in order, in batches, in one or two pieces, and the passes back to their listener
// just before the load's notice.
#include "editor/text/text_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/text/text_buffer.h"

namespace {

// Keeps the lines of one piece as they come.
class RecordingPass final : public CLoadPass {
public:
    explicit RecordingPass(bool firstPiece) : firstPiece(firstPiece) {}
    void Found(const LineRef* lines, int count) override {
        ++batches;
        // A bad batch is counted here and judged after the load, so the pass still records the
        // lines that came with it.
        if (count < 1 || count > kBatch) badBatches++;
        for (int k = 0; k < count; ++k) {
            if (lines[k].readable < lines[k].length) ++unreadable;
            // Keeps the LineRef itself, so the test can compare its pointer and length with what
            // the buffer reports once the load is over.
            found.push_back(lines[k]);
        }
    }
    bool firstPiece;
    int batches = 0;
    int badBatches = 0;
    int unreadable = 0;
    std::vector<LineRef> found;
};

class FollowingListener final : public CDocumentListener {
public:
    explicit FollowingListener(CTextBuffer& buffer, bool follows = true)
        : buffer(buffer), follows(follows) {}
    // A null return declines the load. The listener made with follows set to false takes this way,
    // and its AdoptLoadPasses must then stay uncalled.
    std::unique_ptr<CLoadPass> StartLoadPass(bool firstPiece) override {
        ++started;
        if (!follows) return nullptr;
        return std::make_unique<RecordingPass>(firstPiece);
    }
    void AdoptLoadPasses(std::unique_ptr<CLoadPass> head,
                         std::unique_ptr<CLoadPass> tail) override {
        ++adopted;
        linesAtAdoption = buffer.LineCount();
        noticesAtAdoption = notices;
        // The casts hold because StartLoadPass makes no other kind of pass. Ownership moves
        // through release to reset, and a null tail, as a load in one piece gives, simply leaves
        // the member null.
        this->head.reset(static_cast<RecordingPass*>(head.release()));
        this->tail.reset(static_cast<RecordingPass*>(tail.release()));
    }
    void OnBufferChanged(CBufferView*, const CPositionUpdate*, std::uint32_t, int) override {
        ++notices;
    }
    CTextBuffer& buffer;
    bool follows;
    int started = 0;
    int adopted = 0;
    int notices = 0;
    // Starts at -1, a value no count can have, so an adoption that did not happen cannot look like
    // one that saw zero lines.
    int linesAtAdoption = -1;
    int noticesAtAdoption = -1;
    std::unique_ptr<RecordingPass> head;
    std::unique_ptr<RecordingPass> tail;
};

TEST(LineLoader, FollowersGetEveryLineInOrderAndTheirPassesBeforeTheNotice) {
    struct Case {
        const char* name;
        std::size_t bytes;
        bool twoPieces;
    };
    const Case cases[] = {
        {"a small text", 3000, false},
        {"a text read in two pieces", 9u << 20, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string text;
        for (int i = 0; text.size() < test.bytes; ++i)
            text += (i % 3 ? "line " : "\t\xC3\xA9 ") + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
        // Leaves the final line without a break, so the last line found must come from the end of
        // the text.
        text += "last";
        CTextBuffer buffer;
        buffer.InitEmpty(LE_UNIX);
        FollowingListener follower(buffer);
        FollowingListener bystander(buffer, false);
        buffer.AttachListener(&follower);
        buffer.AttachListener(&bystander);
        buffer.LoadWholeText(nullptr, text);

        // Once, with the lines in place and before the load's notice (after the reset's).
        ASSERT_EQ(follower.adopted, 1);
        EXPECT_EQ(follower.linesAtAdoption, buffer.LineCount());
        EXPECT_EQ(follower.noticesAtAdoption, 1);
        EXPECT_EQ(follower.notices, 2);
        EXPECT_EQ(bystander.adopted, 0);
        EXPECT_EQ(bystander.started, 1) << "no pass asked for a later piece";

        ASSERT_TRUE(follower.head);
        EXPECT_TRUE(follower.head->firstPiece);
        ASSERT_EQ(follower.tail != nullptr, test.twoPieces);
        // The tail's lines are put after the head's without sorting, so the comparison below also
        // proves that the two pieces meet in document order.
        std::vector<LineRef> found = follower.head->found;
        if (follower.tail) {
            EXPECT_FALSE(follower.tail->firstPiece);
            EXPECT_GT(follower.tail->found.size(), 0u);
            found.insert(found.end(), follower.tail->found.begin(), follower.tail->found.end());
        }
        for (const RecordingPass* pass : {follower.head.get(), follower.tail.get()}) {
            if (!pass) continue;
            EXPECT_EQ(pass->badBatches, 0);
            EXPECT_EQ(pass->unreadable, 0);
            // Allows full batches and one partly filled: with batches of 100, 250 lines could take
            // at most 250 / 100 + 1 = 3.
            EXPECT_LE(pass->batches, int(pass->found.size() / CLoadPass::kBatch) + 1);
        }
        // Must stop the test on a mismatch, since the loop below indexes found by the buffer's
        // line numbers.
        ASSERT_EQ(int(found.size()), buffer.LineCount());
        for (int line = 0; line < buffer.LineCount(); ++line) {
            ASSERT_EQ(found[std::size_t(line)].text, buffer.LineText(line)) << "line " << line;
            ASSERT_EQ(found[std::size_t(line)].length, buffer.LineLength(line)) << "line " << line;
        }
    }
}

}  // namespace
