#pragma once
// The game's heap, set up once as the program starts: room for a whole run's objects, taken
// from the system in large pages where it offers them, and kept between levels.

namespace app {

// Every fresh 4 KB page the heap touches costs the system a page fault (about 1.7 us here: a
// level's first build touches some 1,500 of them, over a third of its build time). Asks the C
// library to keep large blocks on its heap and to give nothing back between levels, grows the
// heap once by `bytes` of address space (nothing is touched: the pages come as they are used)
// and asks the system to back it with 2 MB pages. Without such pages, or off Linux, only the
// library settings apply.
void ReserveHeap(unsigned long bytes);

}  // namespace app
