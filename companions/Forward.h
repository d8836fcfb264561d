#pragma once
// The types of the companion stand-ins, declared for headers that only name them.

struct CommNotice;
