#pragma once
// The commands a stepping-style post walks its toolpath with: the skip to the toolpath's end
// (847), the step to the next element (848), the jump to a named event (849), the look at the
// next or previous element for the rest of a record (850, 851), the jump to the end of the open
// repeat (864) and the repeat information the following expression stores (865).
void RegisterEventStepCommands();
