// The four advice forms (payment and grant, each original and amended): one-page
// A4 PDFs drawn here, in memory, the first time each is asked for.  Their labels
// end before the points where the writer prints the payee's and payer's values
// (the overlay table of AdvicePdf.cpp), and every form carries the warning
// "DO NOT SEND THIS FORM TO THE ATO" at top and bottom; the amended forms say
// that they show amended information.
#pragma once

#include <functional>
#include <string>

enum class AdviceLayout { Payment, Grant };

// The form's PDF bytes.
const std::string& AdviceTemplateBytes(AdviceLayout layout, bool amended);

// Test seam: when set, the writer takes its form bytes from here instead.
void SetAdviceTemplateSource(std::function<std::string(AdviceLayout layout, bool amended)> source);
const std::function<std::string(AdviceLayout, bool)>& AdviceTemplateSource();
