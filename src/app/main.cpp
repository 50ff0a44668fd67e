#include <cstdio>

int main(int, char**) {
  std::puts("updraft: under construction");
  return 0;
}
