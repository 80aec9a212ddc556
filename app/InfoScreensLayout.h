// Layouts of the information screens: the note for MYOB users (178), the nil
// report screen (219) and the summary of the process (216), in the dialog-table
// form of ui/DialogTemplate.h.
#pragma once

// Ids 1185, 1186, 1187 and 1215 mark the title and the three headings, so code can reach them,
// unlike the -1 body texts. Heights follow the line count at about 9 units a line: 9 for one line,
// 18 for two (each "\n" breaks a line) and 27 for three. Button 2 is the cancel id, so Close ends
// the dialog as Escape does.
inline constexpr const char* kMyobNoteLayout = R"DLG(
# Note for MYOB users.
DIALOG 178 "Quillon - Note for MYOB users" 419 414 "MS Shell Dlg" 8
CTEXT 1185 "Important Note about Data loaded from a MYOB Company file" 20 10 379 16
LTEXT -1 "MYOB users record transactions in a variety of ways. For transactions with Construction Industry contractors, there are generally 2 common methods:" 20 32 379 18
LTEXT 1186 "Purchases Module:" 20 54 200 12
LTEXT -1 "When an invoice is received from the contractor, a Bill is raised using Enter Purchases.\nThe correct Tax Code is allocated to every line item of the invoice on the Purchases Screen." 30 68 369 18
LTEXT -1 "Each invoice is linked to the Supplier's Card.\nPayments are recorded using the Pay Bills function." 30 89 369 18
LTEXT 1187 "Banking Module:" 20 112 200 12
LTEXT -1 "Payments to contractors are recorded as they are made using the Spend Money function.\nThe correct Tax Code is allocated to every line item on the Spend Money screen." 30 126 369 18
LTEXT -1 "Each transaction is linked to the Payee's Card." 30 147 369 9
LTEXT -1 "Quillon will correctly treat transactions under either of the above methods. It will include all payments recorded using the Pay Bills function as well as the Spend Money function." 20 164 379 18
LTEXT -1 "The Gross Amount will include the relevant amount of GST paid or Tax withheld where no ABN was quoted. It will also include reversed transactions and negative payments." 20 187 379 18
LTEXT -1 "However it will not include transactions recorded in a non conventional way. It will not include transactions unless they are linked to a Card." 20 210 379 18
LTEXT -1 "Nor will it include amounts received by you from the Payee, for example an amount recorded using the Receive Money function for a return of an overpayment." 20 233 379 18
LTEXT 1215 "Manually Editing Transactions" 20 258 250 12
LTEXT -1 "If you have a Payee with whom you have had unusual transactions such as overpayments, credits, or where you offset sales and purchases, please pay close attention to these transactions to ensure they are correctly included." 20 273 379 18
LTEXT -1 "Same applies if you have a Payee with whom you have had both Reportable and Non-Reportable transactions (for example Supply of materials only). " 20 296 379 18
LTEXT -1 "Pay close attention to any transactions recorded in a non-conventional way, for example where you \nentered the tax component as a line item directly to the GST Paid account." 20 319 379 18
LTEXT -1 "You may need to edit these transactions to ensure you get the right outcome. See the Help function for information about how to reconcile transactions in your MYOB company file with the transactions included in Quillon." 20 342 379 27
PUSHBUTTON 2 "Close" 184 390 50 14
)DLG";

// Control 1002 is the ATO Website button and 1027 the title. The OK button, id 1, is the default,
// so Enter closes the screen.
inline constexpr const char* kNilReportsLayout = R"DLG(
# Nil reports.
DIALOG 219 "Quillon Nil Report" 316 183 "MS Shell Dlg" 8
CTEXT 1027 "Nil Reports" 33 14 250 18
LTEXT -1 "The ATO does not require a TPAR.C01 if there are no Taxable Payments to report. You cannot lodge an empty TPAR.C01." 33 46 250 27
LTEXT -1 "You can notify the ATO of a Nil Report directly on their website." 33 82 250 18
PUSHBUTTON 1002 "ATO Website" 123 112 70 14
DEFPUSHBUTTON 1 "OK" 259 162 50 14
)DLG";

// CUSTOM 1288 is only a placeholder, 440 by 350 units, where the summary picture is put at
// opening. The OK button sits below it at y 364.
inline constexpr const char* kSummaryLayout = R"DLG(
# Summary of the process.
DIALOG 216 "Quillon - Summary of Process" 454 385 "MS Shell Dlg" 8
CUSTOM 1288 "" 7 7 440 350
DEFPUSHBUTTON 1 "OK" 202 364 50 14
)DLG";
