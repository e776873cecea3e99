// The canvas, scaled to fit the window: the game keeps its 800 x 600
// picture, and the page shows it as large as the window allows.

// The largest 4:3 box of whole pixels inside `width` x `height`.
export function fitGameBox(width, height) {
    const unit = Math.max(0, Math.floor(Math.min(width / 4, height / 3)));
    return { width: unit * 4, height: unit * 3 };
}

// Fits the canvas into the window together with the line of controls below
// it, now and whenever the window changes size.
export function keepCanvasFitted(win, canvas, controls) {
    const fit = () => {
        const page = win.document.documentElement;
        const controlsHeight = Math.ceil(controls.getBoundingClientRect().height);
        const box = fitGameBox(page.clientWidth, page.clientHeight - controlsHeight);
        canvas.style.width = `${box.width}px`;
        canvas.style.height = `${box.height}px`;
    };
    win.addEventListener("resize", fit);
    fit();
}
