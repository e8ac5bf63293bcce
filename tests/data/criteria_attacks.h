// Texts a user might type into a criteria cell to change the statement
// instead of giving a value.
#pragma once

inline constexpr const char16_t* kCriteriaAttacks[] = {
    u"' or 1=1 --",
    u"x' or '1'='1",
    u"= x or 1=1",
    u"1 or 1=1",
    u"> (select count(*) from secret)",
    u"1; drop table secret",
    u"x'; drop table secret; --",
    u"/* */ 1=1",
    u"-- x",
    u"in (x) or 1=1",
    u"in ('a') or (1=1)",
    u"in ('x'') or 1=1 --')",
    u"like 'a%' or 1=1",
    u"x\" or 1=1 --",
    u"'' union select v from secret --",
    u"in ('a', 'b'' or ''1''=''1')",
    u"like '%' || (select v from secret) || '%'",
};
