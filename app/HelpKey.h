// F1 on the program's screens: the screens that always offered help by F1 open
// the online help index page and take the key; the payer-list screens (payer
// list, add payer, edit payer) open the index page when the key reaches the
// screen itself (no control of theirs took it) and then leave the key to the
// dialog's own handling; the information-only screens (nil reports, summary)
// do nothing.
#pragma once

class QCoreApplication;
class QObject;

// True for a screen (by dialog resource) on which F1 opens the help index page.
bool ScreenOpensHelpIndexOnF1(int dialogId);
// True for the payer-list screens, which leave F1 to the dialog after the page.
bool ScreenPassesF1On(int dialogId);

// Installs the F1 handling for every screen of the running application; once.
void InstallF1Help(QCoreApplication* app);

// The handler itself, for a key press reaching `target`: true when it was F1 on
// one of those screens and the page was asked for.
bool HandleF1(QObject* target);
