// Times the rules and the picture of one frame as WebAssembly, in repetitions
// of many frames each, so that the browser's coarse clock stays well below
// what it measures. The driver calls window.timeSceneFrames once the page's
// state is "ready".
import createSceneFrames from "./scene_frames.js";

const module = await createSceneFrames();

// timeSceneFrames(scene, frames, repetitions): the microseconds of one frame
// in each repetition; scene 0 is the title, 1 the worst frame. Throws when the
// scene did not hold, since the numbers would then time another frame.
window.timeSceneFrames = (scene, frames, repetitions) => {
    const times = [];
    for (let i = 0; i < repetitions; i += 1) {
        const start = performance.now();
        const lines = module._play_scene_frames(scene, frames);
        const end = performance.now();
        if (lines < 0) throw new Error(`scene ${scene} did not hold through its frames`);
        times.push(((end - start) * 1000) / frames);
    }
    return times;
};
document.body.dataset.state = "ready";
