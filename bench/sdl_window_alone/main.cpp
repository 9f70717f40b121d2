// SDL alone, as a program of its own, for the window start-up's baseline: loads SDL, starts its
// video, opens a window of the game's size with a renderer, presents one cleared frame, then says
// "presented" on its standard output. "software" takes SDL's software renderer on the window's
// own framebuffer (what the game takes where OpenGL draws on the CPU); otherwise SDL's default.
// A second argument, SECONDS, keeps it presenting cleared frames (60 a second) that long first,
// for the memory a window holds while it runs.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool software = argc > 1 && std::strcmp(argv[1], "software") == 0;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
    if (!renderer) return 1;
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (std::fputs("presented\n", stdout) < 0 || std::fflush(stdout) != 0) return 1;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
    for (Uint64 start = SDL_GetTicks64(); SDL_GetTicks64() - start < seconds * 1000;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
