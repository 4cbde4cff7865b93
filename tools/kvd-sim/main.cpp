// kvd-sim: a simulated KVD device for trying the pad and the output lines by hand. Prints the
// port path to use (OV_SERIAL_PORTS=<path>) and answers until standard input closes;
// each line typed sends a key: "<key> p" presses, "<key> r" releases.
#include "KvdSimulator.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  kvdsim::Config config;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--mode")
      config.mode = argv[i + 1][0];
    else if (a == "--product")
      config.product = argv[i + 1];
    else if (a == "--model")
      config.model = argv[i + 1];
    else if (a == "--baud")
      config.baud = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "kvd-sim: unknown option %s (use --mode, --product, --model, --baud)\n", argv[i]);
      return 2;
    }
  }
  kvdsim::KvdSimulator sim(config);
  std::printf("%s\n", sim.Path().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    int key = 0;
    char what = 'p';
    if (std::sscanf(line.c_str(), "%d %c", &key, &what) >= 1 && key >= 1 && key <= 8)
      sim.Send(kvdsim::KvdSimulator::KeyPacket(0, key, what != 'r', 0));
  }
  return 0;
}
