// Shows the busy window for a piece of work and hides it however the work ends, also when an error passes.
#pragma once

#include "register/tform1.h"

class BusyGuard
{
public:
    explicit BusyGuard(TForm1& form)
        : m_form(form)
    {
        m_form.showBusy();
    }
    ~BusyGuard() { m_form.hideBusy(); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    TForm1& m_form;
};
