#pragma once
// The custom drill cycles' answers to the layers below: the macro name of an operation's and a
// process's cycle (operation checks, process checks, the post's drill-cycle look-up), the
// cycle's stream name and the making of its data descriptor (the post's field look-up). The
// program's start-up calls it; so do the tests of those paths. The functions themselves are the
// plain C ones of plugins/internal/qv_cdc.h.
void InstallCustomDrillCycleHooks();
