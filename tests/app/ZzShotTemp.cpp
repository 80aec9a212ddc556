/*
 * Sets up a report with a payer, a sender, year 2019 and one payee holding one transaction, then
 * shows the main frame and saves an image of its view. It then runs three dialogs modally under a
 * ScopedModalScript. That script is filled before any dialog runs. Each of its steps, keyed by a
 * number, shows the dialog it is given, saves an image of it and hides it.
 */
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "app/Generate.h"
#include "app/DateSet.h"
#include "app/StartupScreens.h"
using namespace shelltest;
namespace {
class ZzShot : public ShellTest {};
TEST_F(ZzShot, Grab)
{
    CMainFrame frame;
    g_strPayerName = "A & B Plumbing Pty Ltd";
    g_strPayerAbn = "51824753556";
    g_strStepPayer = "2";
    g_strSenderName = "Sender & Co";
    g_strStepSender = "2";
    g_nYearEnded = 2019; g_strYearEnded = "2019"; g_nDataSource = 3;
    // RefreshMainView is called only after the payee and its transaction exist, so the saved view
    // shows them.
    AddPayee(1).AddTransaction(Transaction(1, 1, 1234.60, 100, 0));
    frame.View()->RefreshMainView();
    frame.show();
    frame.grab().save("/tmp/shellreview_view.png");
    ScopedModalScript script;
    script.Then(179, [](CDialog& d) { d.show(); d.grab().save("/tmp/shellreview_gen.png"); d.hide(); });
    script.Then(206, [](CDialog& d) { d.show(); d.grab().save("/tmp/shellreview_year.png"); d.hide(); });
    script.Then(172, [](CDialog& d) { d.show(); d.grab().save("/tmp/shellreview_new.png"); d.hide(); });
    { CGenerate g; g.DoModal(); }
    { CDateSet g; g_strYearEnded = ""; g.DoModal(); }
    { cNewFileType g; g.DoModal(); }
}
}
