#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "platform/colorref.h"
#include "platform/logfont.h"

class QtFont;

// A one-line caption in a colour, on a background, in a font described by a LOGFONTA,
// centred both ways. It is drawn the way the source view draws its text (the same font
// making, the same cell grid, the same Surface calls), off-screen first and then copied,
// so that a sample of a colour slot looks exactly like the text it stands for.
// Each setter returns the label, so calls can be chained.
class CStyledLabel : public QWidget {
public:
    // `caption` is bytes of the program's code page.
    explicit CStyledLabel(std::string caption, QWidget* parent = nullptr);
    ~CStyledLabel() override;

    CStyledLabel& SetBackgroundColor(COLORREF color);
    CStyledLabel& SetForegroundColor(COLORREF color);
    // Weight 700 or 400 in the font record, whatever weight it had.
    CStyledLabel& SetBold(bool bold);
    CStyledLabel& SetItalic(bool italic);
    // Takes the whole record; repainting is left to the setters that usually follow.
    CStyledLabel& SetLogFont(const LOGFONTA& font);

    const LOGFONTA& LogFont() const { return record; }
    COLORREF ForegroundColor() const { return textColor; }
    // None until a background colour is set: the button face shows then.
    std::optional<COLORREF> BackgroundColor() const { return backColor; }
    const std::string& Caption() const { return caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RecreateFont();

    std::string caption;
    COLORREF textColor;
    std::optional<COLORREF> backColor;
    LOGFONTA record{};
    // The font drawn with, and the plain one of the same record that sets the cell width,
    // as the view measures its cells with its plain font whatever a run's style.
    std::unique_ptr<QtFont> font;
    std::unique_ptr<QtFont> cellFont;
};
