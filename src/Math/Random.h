// Random numbers: thin wrappers of the standard generator (srand/rand, 0..32767),
// and random(), a fast multiplicative generator in [-1, 1) that repeats the same
// sequence every run (it is never reseeded). Process-wide state, no locks.
#pragma once

#include <cstdint>

namespace Math {

void seedRandom(int seed);  // srand
int randomInt();            // rand() reduced to 0..32767
float randomSigned(int n);  // (randomInt() mod 2n - n) / n: multiples of 1/n in [-1, 1); 0 when n <= 0
float random();             // seed *= 16807 (mod 2^32); 2^-22 steps in [-1, 1), never -1 itself

// random()'s seed, to replay a sequence (tests, benchmarks). An even state is made odd.
uint32_t getRandomState();
void setRandomState(uint32_t state);

} // namespace Math
