// The pages of the register window in the order of their tabs and side buttons.
#pragma once

struct RegisterTabs
{
    enum Page { AddTab = 0, SchoolTab = 1, ListTab = 2, SearchTab = 3, ShowTab = 4 };
};
