#include "platform/Log.h"

int main() {
    Vesk::Log("Loading the game...");
    return 0;
}
