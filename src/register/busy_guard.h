// Shows the busy window for a piece of work and hides it however the work ends, also when an error passes.
#pragma once

#include "register/page_context.h"

class BusyGuard
{
public:
    explicit BusyGuard(PageContext& context)
        : m_context(context)
    {
        m_context.showBusy();
    }
    ~BusyGuard() { m_context.hideBusy(); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    PageContext& m_context;
};
