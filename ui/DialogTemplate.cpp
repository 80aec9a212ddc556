/*
 * Turns the compiled-in layout texts into DialogDef records. RegisteredDialogIds parses every text
 * again on each call just to list its ids, while GetDialogDef parses them all once into a map
 * keyed by id and afterwards only looks ids up. The references GetDialogDef returns point into a
 * function-local static map, so they stay valid for the rest of the program.
 */
#include "ui/DialogTemplate.h"

#include <map>
#include <mutex>

namespace {

// The order of these includes is the order RegisteredDialogIds reports the ids in.
const char* const kDialogTexts[] = {
#include "res/Dialog100.dlg.inc"
#include "res/Dialog101.dlg.inc"
#include "res/Dialog130.dlg.inc"
#include "res/Dialog132.dlg.inc"
#include "res/Dialog134.dlg.inc"
#include "res/Dialog137.dlg.inc"
#include "res/Dialog138.dlg.inc"
#include "res/Dialog139.dlg.inc"
#include "res/Dialog140.dlg.inc"
#include "res/Dialog141.dlg.inc"
#include "res/Dialog142.dlg.inc"
#include "res/Dialog144.dlg.inc"
#include "res/Dialog153.dlg.inc"
#include "res/Dialog158.dlg.inc"
#include "res/Dialog172.dlg.inc"
#include "res/Dialog173.dlg.inc"
#include "res/Dialog177.dlg.inc"
#include "res/Dialog178.dlg.inc"
#include "res/Dialog179.dlg.inc"
#include "res/Dialog180.dlg.inc"
#include "res/Dialog182.dlg.inc"
#include "res/Dialog196.dlg.inc"
#include "res/Dialog203.dlg.inc"
#include "res/Dialog204.dlg.inc"
#include "res/Dialog205.dlg.inc"
#include "res/Dialog206.dlg.inc"
#include "res/Dialog207.dlg.inc"
#include "res/Dialog208.dlg.inc"
#include "res/Dialog209.dlg.inc"
#include "res/Dialog214.dlg.inc"
#include "res/Dialog216.dlg.inc"
#include "res/Dialog219.dlg.inc"
#include "res/Dialog228.dlg.inc"
#include "res/Dialog232.dlg.inc"
#include "res/Dialog234.dlg.inc"
};

}   // namespace

std::vector<int> RegisteredDialogIds()
{
    std::vector<int> ids;
    // A full parse per text on every call; two texts with the same id both appear here.
    for (const char* text : kDialogTexts)
        ids.push_back(ParseDialogDef(text).id);
    return ids;
}

const DialogDef& GetDialogDef(int resourceId)
{
    static std::map<int, DialogDef> defs;
    static std::once_flag once;
    // call_once lets only one caller fill the map, even when several threads ask at the same
    // moment; when two texts share an id, the later one in the list replaces the earlier.
    std::call_once(once, [] {
        for (const char* text : kDialogTexts) {
            DialogDef d = ParseDialogDef(text);
            defs[d.id] = std::move(d);
        }
    });
    auto it = defs.find(resourceId);
    // An unknown id throws rather than handing back an empty layout.
    if (it == defs.end())
        throw std::out_of_range("no dialog layout " + std::to_string(resourceId));
    return it->second;
}
