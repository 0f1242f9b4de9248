#pragma once

class CTextView;
class Profile;
class QPrinter;
class QWidget;
struct PageMargins;

// Printing a text view through Qt: the same pages on paper, in a PDF file and in the
// print preview, paginated by CPrintLayout with the margins kept in the settings.

// The printer the program prints to, as Print Setup and the print dialog leave it; it
// lasts until the application object goes.
QPrinter& SharedPrinter();

// Prints the view's text on `printer`: every page, or the printer's page range. False
// when the printer could not be started.
bool PrintTextView(const CTextView& view, QPrinter& printer, const PageMargins& margins);
// How many pages PrintTextView would print on `printer`, measured without printing.
int CountTextViewPages(const CTextView& view, const QPrinter& printer, const PageMargins& margins);

// Print: the print dialog (its page range knows the page count), then the pages.
void RunPrintDialog(const CTextView& view, QPrinter& printer, Profile& profile, QWidget* parent);
// Print Preview: the pages as they will print, with the preview's own Print button.
void RunPrintPreview(const CTextView& view, QPrinter& printer, Profile& profile, QWidget* parent);
// Print without the dialog: every page, on the printer as Print Setup left it.
void RunPrintDirect(const CTextView& view, QPrinter& printer, Profile& profile);
// Print Setup: the printer, its paper and orientation, for the prints that follow.
bool RunPrintSetupDialog(QPrinter& printer, QWidget* parent);
// Page Setup: the margins, in a dialog of their own; kept in the settings on OK.
bool RunPageSetupDialog(Profile& profile, QWidget* parent);
