// Empties the report state for a new, opened or loaded report; keeps the data
// source, the payer list, the program settings and the copies read from a
// "TPAR.C01" file.
#pragma once

void ResetReport();
