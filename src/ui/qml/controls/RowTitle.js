// The title of the settings row an item sits in ("" outside one): what names its control for screen
// readers.
.pragma library

function enclosing(item) {
    for (let above = item.parent; above; above = above.parent)
        if (typeof above.title === "string" && above.title !== "")
            return above.title;
    return "";
}
