#pragma once

#include <QCursor>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/colorref.h"
#include "platform/logfont.h"

class QPainter;
class QtFont;

// A caption in a colour, on a background, in a font described by a LOGFONTA, centred
// both ways. It is drawn the way the source view draws its text (the same font making,
// the same cell grid), off-screen first and then copied, so that a sample of a colour
// slot looks exactly like the text it stands for. A few effects come with it: edges,
// transparency, blinking, an embossed copy, a rotated caption, and a click that opens
// the caption as a link or tells the owner.
// Each setter returns the label, so calls can be chained.
class CStyledLabel : public QWidget {
    Q_OBJECT

public:
    enum class Blink { None, Text, Background };
    using Opener = std::function<bool(const QUrl&)>;

    // `caption` is bytes of the program's code page.
    explicit CStyledLabel(std::string caption, QWidget* parent = nullptr);
    ~CStyledLabel() override;

    CStyledLabel& SetBackgroundColor(COLORREF color);
    CStyledLabel& SetForegroundColor(COLORREF color);
    CStyledLabel& SetCaption(std::string text);
    // Weight 700 or 400 in the font record, whatever weight it had.
    CStyledLabel& SetBold(bool bold);
    // At most 31 bytes of the name are kept, as the record holds.
    CStyledLabel& SetFaceName(std::string_view face);
    CStyledLabel& SetUnderline(bool underline);
    CStyledLabel& SetItalic(bool italic);
    // Points on this screen; the record then holds the matching character height.
    CStyledLabel& SetPointSize(int points);
    // A sunken one-pixel edge around the caption's area.
    CStyledLabel& SetStaticEdge(bool on);
    // A plain one-pixel border around the caption's area (inside any edge).
    CStyledLabel& SetFrame(bool on);
    // Draws on whatever is behind the label: no background, no buffer.
    CStyledLabel& SetTransparent(bool on);
    // Every 500 ms the caption disappears into the background and comes back.
    CStyledLabel& BlinkText(bool on);
    // Every 500 ms the background and caption colours swap places and back.
    CStyledLabel& BlinkBackground(bool on);
    // `notify`: a click that does not open a link emits Clicked. `openOnClick`: a left
    // click opens the caption through the desktop.
    CStyledLabel& SetHyperlink(bool notify, bool openOnClick);
    // None leaves the pointer to the parent.
    CStyledLabel& SetHoverCursor(std::optional<QCursor> cursor);
    // A second copy of the caption in the emboss colour, one pixel up-left (direction 0)
    // or down-right (any other), under the caption.
    CStyledLabel& SetEmbossed(bool on, int direction);
    // Escapement and orientation in tenths of a degree. `angled` draws the caption turned
    // by that angle, on its baseline from the centre of the label.
    CStyledLabel& SetAngle(int degrees, bool angled);
    CStyledLabel& SetEmbossColor(COLORREF color);
    // Takes the whole record; repainting is left to the setters that usually follow.
    CStyledLabel& SetLogFont(const LOGFONTA& font);

    // What opens a link (the desktop by default); tests put their own.
    void SetOpener(Opener newOpener);

    const LOGFONTA& LogFont() const { return record; }
    COLORREF ForegroundColor() const { return textColor; }
    COLORREF EmbossColor() const { return embossColor; }
    // None until a background colour is set: the button face shows then.
    std::optional<COLORREF> BackgroundColor() const { return backColor; }
    const std::string& Caption() const { return caption; }
    Blink BlinkKind() const { return blinkKind; }
    // True in the phase where the blinking part is shown as set.
    bool BlinkShown() const { return blinkPhase; }
    bool IsBlinking() const { return blinkTimer.isActive(); }
    const std::optional<QCursor>& HoverCursor() const { return hoverCursor; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A click on a label that notifies and does not open its caption.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RecreateFont();
    void StartBlinking(Blink kind);
    void StopBlinking();
    void ToggleBlink();
    void UpdateMargins();
    void DrawEdges(QPainter& painter) const;
    void DrawCaption(QPainter& painter, const QRect& client, COLORREF ink, COLORREF back,
                     bool opaque) const;
    void DrawCaptionCells(QPainter& painter, const QRect& client, QPoint offset,
                          COLORREF ink) const;
    void OpenCaption();

    std::string caption;
    COLORREF textColor;
    COLORREF embossColor = RGB(255, 255, 255);
    std::optional<COLORREF> backColor;
    LOGFONTA record{};
    // The font drawn with, and the plain one of the same record that sets the cell width,
    // as the view measures its cells with its plain font whatever a run's style.
    std::unique_ptr<QtFont> font;
    std::unique_ptr<QtFont> cellFont;
    QTimer blinkTimer;
    bool blinkPhase = true;
    Blink blinkKind = Blink::None;
    bool transparent = false;
    bool embossed = false;
    int embossDirection = 0;
    bool angled = false;
    bool staticEdge = false;
    bool frame = false;
    bool notifies = false;
    bool hyperlink = false;
    std::optional<QCursor> hoverCursor;
    Opener opener;
};
