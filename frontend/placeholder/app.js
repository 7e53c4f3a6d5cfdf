// Marks that the external script ran too, after the inline one in the page's head.
document.documentElement.dataset.appScript = "ran";
