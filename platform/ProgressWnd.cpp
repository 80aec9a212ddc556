/*
 * Keeps a progress bar's range, position and step, and copies each change into a view that the
 * installed progress service creates. With no view open, the numbers still update and the calls do
 * nothing else. Create clears Cancel and sends the current range to the view.
 */
#include "platform/ProgressWnd.h"

#include <algorithm>

CProgressWnd::CProgressWnd() = default;

CProgressWnd::CProgressWnd(const CString& title)
{
    Create(title);
}

CProgressWnd::~CProgressWnd()
{
    Close();
}

bool CProgressWnd::Create(const CString& title)
{
    Close();
    m_view = GetServices().progress->Create(title);
    m_cancelled = false;
    m_pos = m_lower;
    if (m_view)
        m_view->SetRange(m_lower, m_upper);
    return m_view != nullptr;
}

void CProgressWnd::SetWindowText(const CString& title)
{
    if (m_view)
        m_view->SetTitle(title);
}

void CProgressWnd::SetText(const CString& text)
{
    if (m_view)
        m_view->SetText(text);
}

void CProgressWnd::HideBar()
{
    if (m_view)
        m_view->HideBar();
}

void CProgressWnd::SetRange(int lower, int upper)
{
    m_lower = lower;
    // An upper bound below lower is raised to it: SetRange(10, 5) gives 10 to 10. The position is
    // then clamped into the new range.
    m_upper = std::max(lower, upper);
    m_pos = std::clamp(m_pos, m_lower, m_upper);
    if (m_view)
        m_view->SetRange(m_lower, m_upper);
}

int CProgressWnd::SetPos(int pos)
{
    const int old = m_pos;
    m_pos = std::clamp(pos, m_lower, m_upper);
    if (m_view)
        m_view->SetPos(m_pos);
    return old;
}

int CProgressWnd::OffsetPos(int delta)
{
    return SetPos(m_pos + delta);
}

int CProgressWnd::SetStep(int step)
{
    const int old = m_step;
    m_step = step;
    return old;
}

int CProgressWnd::StepIt()
{
    // The bar wraps to the start when it passes the end, as the common control does.
    int next = m_pos + m_step;
    // With range 0 to 100 and step 10, from 95 the next value would be 105, so the position goes
    // back to 0. A step landing exactly on 100 stays there.
    if (next > m_upper)
        next = m_lower;
    return SetPos(next);
}

void CProgressWnd::PumpMessages()
{
    m_lastPump = std::chrono::steady_clock::now();
    // Once set, Cancelled stays true; only Create clears it.
    if (m_view && m_view->Pump())
        m_cancelled = true;
}

void CProgressWnd::PumpIfDue(std::chrono::milliseconds interval)
{
    if (std::chrono::steady_clock::now() - m_lastPump >= interval)
        PumpMessages();
}

void CProgressWnd::Close()
{
    if (m_view) {
        m_view->Close();
        m_view.reset();
    }
}
