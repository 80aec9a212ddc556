// Empties the report state for a new, opened or loaded report; keeps the data
// source, the payer list, the program settings and the copies read from a
// "TPAR.C01" file.
#pragma once

void ResetReport();

// Forgets where the report came from: no data source (g_nDataSource and
// g_bDataFromFile 0) and none of the copies read from a "TPAR.C01" file.  For
// a report that is started anew or whose file was refused, so that nothing of
// a refused or earlier file shows or is saved with it.
void ForgetDataSource();
// The copies read from a "TPAR.C01" file only (g_strC01Loaded, g_strC01Year,
// the sender and payer copies): what a refused report file leaves.
void ForgetLoadedC01Copies();
