#include "app/shell.hpp"

int main(int argc, char** argv) {
  return zelq::app::run(argc, argv);
}
