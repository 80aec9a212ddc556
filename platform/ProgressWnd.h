// The modeless progress window of the long operations (report file, MYOB load,
// advices): a title, a line of text, a bar (HideBar: none) and a Cancel button (Escape too).
// The operation advances it and pumps it as it goes and tests Cancelled().
#pragma once

#include "platform/Services.h"

#include <chrono>
#include <memory>

class CProgressWnd {
public:
    CProgressWnd();
    explicit CProgressWnd(const CString& title);
    ~CProgressWnd();
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    bool Create(const CString& title);
    bool IsOpen() const { return m_view != nullptr; }
    void SetWindowText(const CString& title);
    void SetText(const CString& text);
    // The window of a wait whose length is not known shows its text and Cancel alone.
    void HideBar();
    void SetRange(int lower, int upper);
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    int GetPos() const { return m_pos; }
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    // Lets the window handle its events; after it, Cancelled() reports the button.
    void PumpMessages();
    // Pumps only when `interval` has passed since the last pump (for tight loops).
    void PumpIfDue(std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    bool Cancelled() const { return m_cancelled; }
    void Close();   // hides the window; Cancel no longer reaches the operation

private:
    std::unique_ptr<IProgressView> m_view;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 1;
    bool m_cancelled = false;
    std::chrono::steady_clock::time_point m_lastPump{};
};
