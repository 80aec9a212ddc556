// The exclusive bounds of the financial year ended 30 June of a year, as day
// serials (days since 30 December 1899): a date d lies in the year when
// m_nLowBound < d < m_nHighBound.
#pragma once

class CFinancialYear {
public:
    // m_nLowBound: 30 June of the year before; m_nHighBound: 1 July of the year.
    explicit CFinancialYear(int nYear);

    int m_nLowBound = 0;
    int m_nHighBound = 0;
};
