// The program's entry point.
#include <cstdio>

int main() {
  std::puts("Tarvello Vexa: the program window is not built yet; only the core libraries and tests exist.");
  return 0;
}
