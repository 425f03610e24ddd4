#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "evoruvozu: the title window and the headless runner are not built yet\n");
    return 0;
}
