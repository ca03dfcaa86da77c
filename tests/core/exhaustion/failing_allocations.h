// Memory that runs out for good on one thread: this test program replaces the global operator new
// and delete (C++ lets a program do so), and once a thread calls FailEveryAllocationOnThisThread
// every operator new on it throws std::bad_alloc until the thread ends. Other threads allocate as
// usual, so the test itself goes on.
#pragma once

void FailEveryAllocationOnThisThread();
