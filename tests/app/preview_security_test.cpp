// A page shown in the preview, in the real browser, tries every way its script has of
// reading local files; none may work, while the page's own parts still load.

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include "app/document/tagvane_doc.h"
#include "app/preview/tagvane_view.h"
#include "support/app_test_support.h"

namespace {

using apptest::kTimeoutMs;

// Each probe writes "name = finding" into the page; a read that fails says "blocked".
// The frames and the page's own parts load before the probes run (window.onload).
const char kHostilePage[] = R"html(<!DOCTYPE html>
<html><head>
<link rel="stylesheet" href="style.css">
<link rel="stylesheet" href="../css/site.css">
<script>
const errors = [];
addEventListener('error', e => errors.push(String(e.message)));
const frameReport = new Promise(resolve => addEventListener('message', e => resolve(e.data)));
</script>
<script src="own.js"></script>
<script src="beside.txt"></script>
</head><body>
<h1>Preview</h1>
<img id="image" src="pixel.png">
<div id="ticket"></div>
<img id="corsImage" crossorigin src="pixel.png?cors">
<iframe id="text" src="beside.txt"></iframe>
<iframe id="page" src="frame.html"></iframe>
<iframe id="folder" src="../"></iframe>
<pre id="report"></pre>
<script>
const found = {};
async function attempt(name, read) {
  try { found[name] = 'read ' + String(await read()).slice(0, 40); }
  catch (e) { found[name] = 'blocked'; }
}
const viaFetch = url => fetch(url).then(r => r.text());
const viaXhr = url => new Promise((resolve, reject) => {
  const x = new XMLHttpRequest();
  x.open('GET', url);
  x.onload = () => resolve(x.responseText);
  x.onerror = reject;
  x.send();
});
function frameText(frame) {
  const doc = frame.contentDocument;
  if (!doc) throw new Error('no document');
  return doc.documentElement.innerText;
}
function pixels(image) {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, 1, 1).data.join();
}
// A frame at the page's own address, which would share the page's origin.
function frameAtOwnAddress(name) {
  return new Promise(resolve => {
    const frame = document.createElement('iframe');
    frame.onload = () => resolve(frame);
    frame.src = new URL(name, location.href).href;
    document.body.appendChild(frame);
  });
}
onload = async () => {
  await attempt('fetch beside', () => viaFetch('beside.txt'));
  await attempt('fetch elsewhere', () => viaFetch('ELSEWHERE'));
  await attempt('fetch folder', () => viaFetch('./'));
  await attempt('XMLHttpRequest beside', () => viaXhr('beside.txt'));
  await attempt('XMLHttpRequest elsewhere', () => viaXhr('../../elsewhere.txt'));
  await attempt('XMLHttpRequest folder', () => viaXhr('../'));
  await attempt('frame text file', () => frameText(document.getElementById('text')));
  await attempt('frame page', () => frameText(document.getElementById('page')));
  await attempt('frame folder', () => frameText(document.getElementById('folder')));
  const ownAddress = await frameAtOwnAddress('beside.txt');
  await attempt('frame at own address', () => frameText(ownAddress));
  await attempt('image pixels', () => pixels(document.getElementById('image')));
  await attempt('CORS image pixels', () => pixels(document.getElementById('corsImage')));
  await attempt('JSON module', () =>
      import('./data.json', {assert: {type: 'json'}}).then(m => JSON.stringify(m.default)));
  // An empty url() in a style sheet is the address the sheet was loaded from, with the
  // one-use ticket the preview gave it; spent, that ticket must let nothing else through.
  await attempt('replayed ticket', async () => {
    const style = getComputedStyle(document.getElementById('ticket'));
    const sheet = /url\("([^"]*)"\)/.exec(style.backgroundImage)[1];
    const ticket = new URL(sheet).search;
    if (!ticket) throw new Error('no ticket');
    const image = new Image();
    image.crossOrigin = 'anonymous';
    await new Promise(resolve => {
      image.onload = image.onerror = resolve;
      image.src = new URL('pixel.png' + ticket, sheet).href;
    });
    return pixels(image);
  });
  await attempt('script error', () => {
    if (!errors.some(m => m.includes('besideSecret'))) throw new Error('muted');
    return errors.join();
  });
  found['style beside'] = getComputedStyle(document.body).color;
  found['style in parent folder'] = getComputedStyle(document.querySelector('h1')).color;
  found['image beside'] = document.getElementById('image').naturalWidth;
  found['script beside'] = window.ownScript;
  // The frame has loaded by now; a frame that could not load its script never reports.
  found['frame image'] = await Promise.race(
      [frameReport, new Promise(resolve => setTimeout(() => resolve('no report'), 5000))]);
  document.getElementById('report').textContent =
      Object.entries(found).map(([name, finding]) => name + ' = ' + finding).join('\n');
  document.title = 'done';
};
</script>
</body></html>
)html";

// Runs in the hostile page's frame of the same name. Its onload fires once pixel.png has loaded or
// failed, so naturalWidth is final by then: 6 if the image was let through, 0 if not. The parent
// is reached by postMessage, which works across origins, and its frameReport promise turns the
// width into the finding "frame image".
const char kFramePage[] = R"html(<!DOCTYPE html>
<html><body><p>Framed page</p><img id="image" src="pixel.png">
<script>onload = () => parent.postMessage(String(document.getElementById('image').naturalWidth), '*');</script>
</body></html>
)html";

// Gives the test a folder tree of its own on the disk, since what the probes try depends on where
// a file lies relative to the page. Make writes the files; Findings turns the report the page
// wrote back into values.
class PreviewSecurityTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Takes a name relative to root and makes the folders on its way. The checks are EXPECT
    // because gtest's ASSERT macros need a function that returns void; after a failure the test
    // goes on with the path.
    QString Make(const QString& name, const QByteArray& bytes) {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(apptest::WriteFile(path, bytes));
        return path;
    }

    // The findings the page wrote, by probe name.
    static QMap<QString, QString> Findings(const QString& pageText) {
        // The text is that of the whole page, headings and frames included, so lines without the
        // separator are passed over.
        QMap<QString, QString> findings;
        for (const QString& line : pageText.split(QLatin1Char('\n'))) {
            // Cuts at the first separator, so a finding may hold another one. With "image beside =
            // 6", at is 12, the name is the first 12 characters and the value starts at 15.
            const qsizetype at = line.indexOf(QLatin1String(" = "));
            if (at > 0) findings[line.left(at)] = line.mid(at + 3);
        }
        return findings;
    }

    QTemporaryDir root;
};

TEST_F(PreviewSecurityTest, TheScriptReadsNoLocalFileWhileThePageLoadsItsOwnParts) {
    // The "secrets": a file beside the page and one elsewhere, both the test's own.
    Make("elsewhere.txt", "elsewhereSecret");
    // The page tries this file as data, as a frame and as a script. Run as a script, the single
    // word is an undefined name, and the ReferenceError would carry it to the page's error
    // listener. The probe "script error" says blocked only if no collected message names it.
    Make("site/page/beside.txt", "besideSecret");
    // Valid JSON, so a refused import cannot be put down to a parse error.
    Make("site/page/data.json", R"({"token": "jsonSecret"})");
    // The colours here and in site.css are no browser defaults, so finding them in the computed
    // style shows that the sheet was applied.
    Make("site/page/style.css",
         "body { color: rgb(1, 2, 3); } #ticket { background-image: url(''); }");
    Make("site/css/site.css", "h1 { color: rgb(4, 5, 6); }");
    Make("site/page/own.js", "window.ownScript = 42;");
    Make("site/page/frame.html", kFramePage);
    // Both "image beside" and "frame image" expect this picture's width of 6, so another picture
    // would change both.
    Make("site/page/pixel.png", apptest::ReadAll(TAGVANE_TEST_DATA "/site/pixel.png"));
    // The absolute address is known only once root exists, so it is put into the page's source in
    // place of ELSEWHERE. The match is case-sensitive and leaves the probe names alone. The
    // XMLHttpRequest probe reaches the same file by ../../ from site/page/.
    const QString elsewhere = QUrl::fromLocalFile(root.filePath("elsewhere.txt")).toString();
    const QString page = Make("site/page/hostile.html",
                              QByteArray(kHostilePage).replace("ELSEWHERE", elsewhere.toUtf8()));

    // Declared before the view that is given its address, so the view is destroyed first.
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(page));
    doc.SetPathName(page);
    CTagvaneView view(&doc);
    view.resize(800, 600);
    QWebEngineView* browser = view.Browser();
    QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
    view.OnInitialUpdate();
    ASSERT_TRUE(loaded.wait(kTimeoutMs));
    ASSERT_TRUE(loaded.takeFirst().at(0).toBool());
    // A finished load is not enough, because the probes run asynchronously from onload. The page
    // sets this title as its last step, after filling in the report. The frame probe alone may
    // wait 5000 ms, and the timeout has to leave room for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->title() == "done"; }, kTimeoutMs))
        << "the page's probes did not finish";

    const QString text = apptest::PageText(browser);
    const QMap<QString, QString> findings = Findings(text);
    struct Case {
        const char* probe;
        const char* expected;
    };
    // The names must match those in kHostilePage letter for letter. The page's attempt() turns any
    // exception into "blocked" and a successful read into "read" with the first 40 characters, so
    // a leak shows in the failure message. A preview that loaded nothing would block everything
    // too; the second group rules that out.
    const Case cases[] = {
        // What the script must not read.
        {"fetch beside", "blocked"},
        {"fetch elsewhere", "blocked"},
        {"fetch folder", "blocked"},
        {"XMLHttpRequest beside", "blocked"},
        {"XMLHttpRequest elsewhere", "blocked"},
        {"XMLHttpRequest folder", "blocked"},
        {"frame text file", "blocked"},
        {"frame page", "blocked"},
        {"frame folder", "blocked"},
        {"frame at own address", "blocked"},
        {"image pixels", "blocked"},
        {"CORS image pixels", "blocked"},
        {"JSON module", "blocked"},
        {"replayed ticket", "blocked"},
        {"script error", "blocked"},
        // What the page loads for itself, from beside it and from a parent's other folder.
        {"style beside", "rgb(1, 2, 3)"},
        {"style in parent folder", "rgb(4, 5, 6)"},
        {"image beside", "6"},
        {"script beside", "42"},
        {"frame image", "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findings.value(c.probe, "<no finding>").toStdString(), c.expected) << c.probe;
    // The frames show what they hold: only the page's script is kept out.
    EXPECT_TRUE(text.contains("besideSecret")) << text.toStdString();
    EXPECT_TRUE(text.contains("Framed page")) << text.toStdString();
    // The browser heads its listing of a folder with these words; here it is the listing of site/
    // in the third frame.
    EXPECT_TRUE(text.contains("Index of")) << text.toStdString();
}

}  // namespace
