// "Quillon - Payer List - Edit Payer": changes one entry of the payer list, the
// one whose key the payer list put in g_strPayerEditKey.  A new ABN or branch
// moves the entry to its new key (refused when another entry holds it); when
// the entry is the report's payer, the report's payer follows.
#pragma once

#include "screens/PayerForm.h"

class Edit_Payer : public CPayerForm {
    Q_OBJECT
public:
    enum { IDD = 208 };
    explicit Edit_Payer(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();
    const CString& EditedKey() const { return m_strKey; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Save (button 1)

private:
    CString m_strKey;
};
