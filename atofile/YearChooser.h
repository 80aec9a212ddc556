// The year chooser as the report-file reader sees it.
//
// When the user answers Yes to "Do you want to change the Year?" for a loaded
// "TPAR.C01" file, LoadTparFile runs the year chooser (the modal "Quillon -
// Choose a Year" screen of the shell) through this interface.  The shell
// installs its implementation at start-up with SetYearChooser; tests install a
// scripted one.
//
// RunYearChooser runs the screen modally and returns true when it closed with
// OK, in which case the screen has itself set g_strYearEnded, g_nYearEnded and
// g_strYearPrevious (and cleared g_bC01YearChange when it opened); false means
// Cancel, with the year left as it was.  With no chooser installed the reader
// behaves as if the user had cancelled it.
#pragma once

class IYearChooser {
public:
    virtual ~IYearChooser() = default;
    virtual bool RunYearChooser() = 0;
};

void SetYearChooser(IYearChooser* chooser);   // null: none
IYearChooser* GetYearChooser();
